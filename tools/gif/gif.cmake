# snake40_gif: animated GIF files written with giflib, for the replay's moving pictures.
# giflib ships no CMake or pkg-config file in Debian; CMake's own module finds it.
find_package(GIF 5)
if(NOT GIF_FOUND)
  message(FATAL_ERROR "giflib 5 or later is needed for snake40-replay --gif: "
                      "install libgif-dev (scripts/bootstrap does)")
endif()
add_library(snake40_gif STATIC ${CMAKE_CURRENT_LIST_DIR}/gif_file.cpp)
target_include_directories(snake40_gif PUBLIC ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(snake40_gif PRIVATE GIF::GIF)
