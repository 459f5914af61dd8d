# The terminal device: its pure parts as tables, and the game played
# for real in terminals that tmux provides (each test on a tmux server of its
# own, so they may run side by side).
add_executable(terminal_keys_tests ${CMAKE_CURRENT_LIST_DIR}/terminal_keys_test.cpp)
target_link_libraries(terminal_keys_tests PRIVATE snake40_terminal_keys GTest::gtest_main)
gtest_discover_tests(terminal_keys_tests)
# The device's other pure parts: colours, strings and cursor moves, the
# painter's output, the signals it catches; and its waits on a
# pseudo-terminal, on a stepped clock.
add_executable(terminal_device_tests
  ${CMAKE_CURRENT_LIST_DIR}/terminal_colours_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_painter_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_painter_differential_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_painter_kept.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_signals_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_wait_test.cpp
)
target_link_libraries(terminal_device_tests PRIVATE snake40_terminal GTest::gtest_main)
gtest_discover_tests(terminal_device_tests)

find_program(SNAKE40_TMUX tmux REQUIRED)
foreach(part play keys signals blocked sizes flood wakeups)
  add_test(NAME terminal.${part}
           COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_LIST_DIR}/test_${part}.py
                   $<TARGET_FILE:snake40>)
  set_tests_properties(terminal.${part} PROPERTIES TIMEOUT 180 LABELS terminal
                       SKIP_RETURN_CODE 77)
endforeach()
# A recording past the file-size limit, replayed.
add_test(NAME terminal.file_limit
         COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_LIST_DIR}/test_file_limit.py
                 $<TARGET_FILE:snake40> $<TARGET_FILE:snake40-replay>)
set_tests_properties(terminal.file_limit PROPERTIES TIMEOUT 180 LABELS terminal
                     SKIP_RETURN_CODE 77)
# The flood measures the program's resident memory, which a sanitizer build inflates.
set_tests_properties(terminal.flood PROPERTIES LABELS "terminal;memory")
# The game-over flash as the terminal is sent it, byte by byte: every fill in
# the full form, at most one flash a second and no red in the gentle one.
add_test(NAME terminal.flash
         COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_LIST_DIR}/test_flash.py
                 $<TARGET_FILE:snake40>)
set_tests_properties(terminal.flash PROPERTIES TIMEOUT 180 LABELS terminal)
