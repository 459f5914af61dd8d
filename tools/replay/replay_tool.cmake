# replay_tool.cmake -- snake40-replay: a script's run, headless, and what it shows
# The dumps of screen, colours, state and pictures, watching the scripted run.
add_library(snake40_replay_dumps STATIC tools/replay/replay_dumps.cpp)
target_include_directories(snake40_replay_dumps PUBLIC ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(snake40_replay_dumps PUBLIC snake40_script
                      PRIVATE snake40_device_common snake40_png)
# Tests written against the reader's and the scripted device's old home
# still include replay/script.h and replay/scripted_device.h.
target_include_directories(snake40_script INTERFACE ${PROJECT_SOURCE_DIR}/tools)

add_executable(snake40-replay tools/replay/replay_main.cpp)
target_link_libraries(snake40-replay PRIVATE snake40_replay_dumps snake40_fontfile)
target_compile_definitions(snake40-replay PRIVATE SNAKE40_VERSION="${PROJECT_VERSION}")
install(TARGETS snake40-replay RUNTIME DESTINATION ${SNAKE40_INSTALL_GAMESDIR})
