# gif_tests.cmake -- snake40-replay --gif, decoded with giflib and checked against its PNGs
add_executable(replay_gif_tests ${CMAKE_CURRENT_LIST_DIR}/gif_test.cpp)
target_link_libraries(replay_gif_tests PRIVATE snake40_replay_gif GIF::GIF PNG::PNG
                      GTest::gtest_main)
target_compile_definitions(replay_gif_tests PRIVATE
                           SNAKE40_REPLAY="$<TARGET_FILE:snake40-replay>"
                           SNAKE40_RECORDED_GAME="${PROJECT_SOURCE_DIR}/docs/screenshots/gif/playing.script")
add_dependencies(replay_gif_tests snake40-replay)
gtest_discover_tests(replay_gif_tests PROPERTIES LABELS replay
                     ENVIRONMENT SNAKE40_FONT=${SNAKE40_FONT})
