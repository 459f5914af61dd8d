# Every failure of the platform: one clear line on standard error and status 1
# (the replay tool's script errors 2), never a crash or a hang; without sound
# the game plays on.
set(SNAKE40_FAILURE_TEST ${CMAKE_CURRENT_LIST_DIR}/test_failures.py)
set(SNAKE40_FAILURE_KINDS font terminal script)
if(TARGET snake40_window)
  list(APPEND SNAKE40_FAILURE_KINDS display sdl)
endif()
foreach(kind IN LISTS SNAKE40_FAILURE_KINDS)
  add_test(NAME failures.${kind}
           COMMAND ${Python3_EXECUTABLE} -B ${SNAKE40_FAILURE_TEST} ${kind}
                   --snake40 $<TARGET_FILE:snake40> --replay $<TARGET_FILE:snake40-replay>)
  set_tests_properties(failures.${kind} PROPERTIES TIMEOUT 300 LABELS failures)
endforeach()
if(TARGET snake40_window)
  foreach(kind audio display_choice)
    add_test(NAME failures.${kind}
             COMMAND ${Python3_EXECUTABLE} -B ${SNAKE40_FAILURE_TEST} ${kind}
                     --snake40 $<TARGET_FILE:snake40>)
    set_tests_properties(failures.${kind} PROPERTIES TIMEOUT 300 LABELS "failures;xvfb"
                         SKIP_RETURN_CODE 77)
  endforeach()
endif()

# snake40's command line: a failed start keeps --record's file, every argument
# it does not take and every outside text it quotes is one escaped line, and
# --play refuses every fixture the replay refuses, in the same words.
foreach(kind record_start arguments)
  add_test(NAME failures.${kind}
           COMMAND ${Python3_EXECUTABLE} -B ${SNAKE40_FAILURE_TEST} ${kind}
                   --snake40 $<TARGET_FILE:snake40>)
  set_tests_properties(failures.${kind} PROPERTIES TIMEOUT 300 LABELS failures)
endforeach()
add_test(NAME failures.play_errors
         COMMAND ${Python3_EXECUTABLE} -B ${SNAKE40_FAILURE_TEST} play_errors
                 --snake40 $<TARGET_FILE:snake40>
                 --fixtures ${PROJECT_SOURCE_DIR}/tests/replay/errors)
set_tests_properties(failures.play_errors PROPERTIES TIMEOUT 300 LABELS "failures;terminal")
# Under ulimit -v, which the sanitizers' shadow memory cannot start in.
add_test(NAME failures.memory
         COMMAND ${Python3_EXECUTABLE} -B ${SNAKE40_FAILURE_TEST} memory
                 --snake40 $<TARGET_FILE:snake40>)
set_tests_properties(failures.memory PROPERTIES TIMEOUT 300 LABELS "failures;memory")
