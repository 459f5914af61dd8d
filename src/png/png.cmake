# snake40_png: pictures written as PNG files with libpng, for the window's
# screenshot key, the replay's screenshots and the icons.
find_package(PNG REQUIRED)
add_library(snake40_png STATIC ${CMAKE_CURRENT_LIST_DIR}/png_file.cpp)
target_include_directories(snake40_png PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(snake40_png PRIVATE PNG::PNG)
