# dist.cmake -- the source release: the files git tracks, as they stand, in NAME.tar.gz
#
#   cmake -DSOURCE_DIR=... -DNAME=snake40-VERSION -DOUT=.../snake40-VERSION.tar.gz -P dist.cmake
#
# Only the tracked files, so nothing built and nothing of git's own goes in;
# changes not yet committed go in as they stand (and are named), so the
# tarball can be tried before the commit. gzip -n leaves out a name and a
# time, so the same commit gives the same bytes.
find_program(GIT git)
find_program(GZIP gzip)
if(NOT GIT OR NOT GZIP)
  message(FATAL_ERROR "make dist needs git and gzip")
endif()
execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
                OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
file(REAL_PATH "${SOURCE_DIR}" source)
if(NOT status EQUAL 0 OR NOT top STREQUAL source)
  message(FATAL_ERROR "make dist: ${SOURCE_DIR} is not a git checkout of its own: "
                      "the source release is its tracked files")
endif()

# A commit of the tracked files as they stand, made without touching any
# branch, the index or the files; nothing when they are as committed.
# A clean tree is its last commit as it is.
execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" diff --quiet HEAD --
                RESULT_VARIABLE dirty ERROR_QUIET)
set(tree "")
if(NOT dirty EQUAL 0)
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" stash create
                  OUTPUT_VARIABLE tree OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_VARIABLE why ERROR_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "make dist: git could not take the tracked files as they stand: ${why}")
  endif()
endif()
if(tree STREQUAL "")
  set(tree HEAD)
else()
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" diff --stat HEAD
                  OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE)
  message(STATUS "make dist: with the changes not yet committed:\n${changes}")
endif()

execute_process(
  COMMAND "${GIT}" -C "${SOURCE_DIR}" archive --format=tar "--prefix=${NAME}/" "${tree}"
  COMMAND "${GZIP}" -9 -n
  OUTPUT_FILE "${OUT}.part"
  RESULTS_VARIABLE statuses)
if(NOT statuses STREQUAL "0;0")
  file(REMOVE "${OUT}.part")
  message(FATAL_ERROR "make dist: git archive or gzip failed (${statuses})")
endif()
file(RENAME "${OUT}.part" "${OUT}")
message(STATUS "make dist: ${OUT}")
