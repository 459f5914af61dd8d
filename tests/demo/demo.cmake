# Recording a game and playing it back: the recorded game replayed wait for
# wait, the playback's pace and keys, and both played for real in a terminal
# and a window.
add_executable(demo_tests
  ${CMAKE_CURRENT_LIST_DIR}/player_device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recording_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playback_test.cpp
)
target_include_directories(demo_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(demo_tests PRIVATE snake40_player snake40_recorder snake40_playback
                      snake40_fontfile GTest::gtest_main)
gtest_discover_tests(demo_tests)

# Recorded for real in a terminal and replayed; played back there.
add_test(NAME demo.terminal
         COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_LIST_DIR}/test_record_terminal.py
                 $<TARGET_FILE:snake40> $<TARGET_FILE:snake40-replay>)
set_tests_properties(demo.terminal PROPERTIES TIMEOUT 240 LABELS "demo;terminal")

# Recorded for real in a window under Xvfb, replayed pixel for pixel.
if(TARGET snake40_window)
  add_test(NAME demo.window
           COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_LIST_DIR}/record_window_test.py
                   --snake40 $<TARGET_FILE:snake40> --framedump $<TARGET_FILE:snake40-framedump>
                   --x-helper $<TARGET_FILE:x_helper>)
  set_tests_properties(demo.window PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77
                                              LABELS "demo;window;xvfb")
endif()
