# remove_comment.cmake -- run by CPack on the staged files before it packs them:
# the programs lose the compiler's .comment section, which strip keeps.
foreach(program IN LISTS CPACK_SNAKE40_PROGRAMS)
  set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${program}")
  if(NOT EXISTS "${staged}")
    message(FATAL_ERROR "remove_comment: ${staged} was not staged")
  endif()
  execute_process(COMMAND "${CPACK_SNAKE40_OBJCOPY}" --remove-section=.comment "${staged}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
