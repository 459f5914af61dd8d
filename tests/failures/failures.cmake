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
           COMMAND ${Python3_EXECUTABLE} ${SNAKE40_FAILURE_TEST} ${kind}
                   --snake40 $<TARGET_FILE:snake40> --replay $<TARGET_FILE:snake40-replay>)
  set_tests_properties(failures.${kind} PROPERTIES TIMEOUT 300 LABELS failures)
endforeach()
if(TARGET snake40_window)
  foreach(kind audio display_choice)
    add_test(NAME failures.${kind}
             COMMAND ${Python3_EXECUTABLE} ${SNAKE40_FAILURE_TEST} ${kind}
                     --snake40 $<TARGET_FILE:snake40>)
    set_tests_properties(failures.${kind} PROPERTIES TIMEOUT 300 LABELS "failures;xvfb"
                         SKIP_RETURN_CODE 77)
  endforeach()
endif()
