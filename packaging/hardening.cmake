# Release builds get the hardening flags that dpkg-buildflags adds with
# hardening=+all (bookworm's default leaves out -z,now): those it gives with
# +all and not with -all. The optimisation and the debugging information stay
# the build type's. The page (emscripten) has no use for them.
option(SNAKE40_HARDENING "Release builds with the hardening flags of dpkg-buildflags" ON)
if(SNAKE40_HARDENING AND CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT EMSCRIPTEN)
  find_program(SNAKE40_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT SNAKE40_DPKG_BUILDFLAGS)
    message(STATUS "snake40: no dpkg-buildflags (dpkg-dev): a release build without hardening flags")
  else()
    function(snake40_hardening_flags kind out)
      foreach(choice IN ITEMS +all -all)
        execute_process(
          COMMAND "${CMAKE_COMMAND}" -E env DEB_BUILD_MAINT_OPTIONS=hardening=${choice}
                  "${SNAKE40_DPKG_BUILDFLAGS}" --get ${kind}
          WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
          OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(flags_${choice} UNIX_COMMAND "${flags}")
      endforeach()
      list(REMOVE_ITEM flags_+all ${flags_-all})
      set(${out} ${flags_+all} PARENT_SCOPE)
    endfunction()
    snake40_hardening_flags(CPPFLAGS preprocessor_flags)
    snake40_hardening_flags(CXXFLAGS compiler_flags)
    snake40_hardening_flags(LDFLAGS linker_flags)
    string(JOIN " " shown ${preprocessor_flags} ${compiler_flags} ${linker_flags})
    message(STATUS "snake40: hardening flags: ${shown}")
    add_compile_options(${preprocessor_flags} ${compiler_flags})
    add_link_options(${linker_flags})
  endif()
endif()
