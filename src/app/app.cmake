# app.cmake -- the snake40 program: picks a device, answers --help and --version
include(${CMAKE_CURRENT_LIST_DIR}/demo.cmake)

add_executable(snake40 ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(snake40 PRIVATE snake40_game ${SNAKE40_DEVICE_LIBS} snake40_fontfile
                      snake40_demo)
if(SNAKE40_WINDOW)
  target_compile_definitions(snake40 PRIVATE SNAKE40_HAVE_WINDOW=1)
endif()
target_compile_definitions(snake40 PRIVATE SNAKE40_VERSION="${PROJECT_VERSION}")
install(TARGETS snake40 RUNTIME DESTINATION ${SNAKE40_INSTALL_GAMESDIR})
