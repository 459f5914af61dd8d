# replay_tool.cmake -- snake40-replay: a script's run, headless, and what it shows
# The dumps of screen, colours, state and pictures, watching the scripted run.
add_library(snake40_replay_dumps STATIC ${CMAKE_CURRENT_LIST_DIR}/replay_dumps.cpp)
target_include_directories(snake40_replay_dumps PUBLIC ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(snake40_replay_dumps PUBLIC snake40_script
                      PRIVATE snake40_device_common snake40_png)
# The run as a GIF, timed as --play shows it.
add_library(snake40_replay_gif STATIC ${CMAKE_CURRENT_LIST_DIR}/replay_gif.cpp)
target_link_libraries(snake40_replay_gif PUBLIC snake40_replay_dumps snake40_gif
                      PRIVATE snake40_device_common snake40_png)

add_executable(snake40-replay ${CMAKE_CURRENT_LIST_DIR}/replay_main.cpp)
target_link_libraries(snake40-replay PRIVATE snake40_replay_dumps snake40_replay_gif
                      snake40_fontfile)
target_compile_definitions(snake40-replay PRIVATE SNAKE40_VERSION="${PROJECT_VERSION}")
install(TARGETS snake40-replay RUNTIME DESTINATION ${SNAKE40_INSTALL_GAMESDIR})
