# app.cmake -- the snake40 program: picks a device, answers --help and --version
# A replay script shown on a real device (snake40 --play), read by the script layer.
add_library(snake40_playback STATIC ${CMAKE_CURRENT_LIST_DIR}/playback.cpp)
target_link_libraries(snake40_playback PUBLIC snake40_script snake40_systemclock)

add_executable(snake40 ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${CMAKE_CURRENT_LIST_DIR}/demo.cpp)
target_link_libraries(snake40 PRIVATE snake40_game ${SNAKE40_DEVICE_LIBS} snake40_fontfile
                      snake40_recorder snake40_playback)
if(SNAKE40_WINDOW)
  target_compile_definitions(snake40 PRIVATE SNAKE40_HAVE_WINDOW=1)
endif()
target_compile_definitions(snake40 PRIVATE SNAKE40_VERSION="${PROJECT_VERSION}")
install(TARGETS snake40 RUNTIME DESTINATION ${SNAKE40_INSTALL_GAMESDIR})
