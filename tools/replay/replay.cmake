# snake40-replay: the real program on a scripted clock, keyboard and screen.
add_library(snake40_script STATIC
  tools/replay/script.cpp
  tools/replay/scripted_device.cpp
)
target_include_directories(snake40_script PUBLIC tools)
target_link_libraries(snake40_script PUBLIC snake40_game snake40_device_common PRIVATE snake40_png)

add_executable(snake40-replay tools/replay/replay_main.cpp)
target_link_libraries(snake40-replay PRIVATE snake40_script snake40_fontfile)
target_compile_definitions(snake40-replay PRIVATE SNAKE40_VERSION="${PROJECT_VERSION}")
install(TARGETS snake40-replay RUNTIME DESTINATION ${SNAKE40_INSTALL_GAMESDIR})
