# replay_fixtures.cmake -- the replay fixtures' tests, the script reader's and the screenshots'
#
# The fixtures are small scripts for snake40-replay, each with the output
# worked out by hand from the game's rules (NAME.expected), and for a script
# that must be refused the start of its error line (NAME.stderr).

set(replay_check ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_LIST_DIR}/check_replay.py
    $<TARGET_FILE:snake40-replay>)

file(GLOB replay_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*/*.script)
foreach(script IN LISTS replay_scripts)
  get_filename_component(name ${script} NAME_WE)
  get_filename_component(group_dir ${script} DIRECTORY)
  get_filename_component(group ${group_dir} NAME)
  add_test(NAME replay.${group}.${name} COMMAND ${replay_check} ${script})
  set_tests_properties(replay.${group}.${name} PROPERTIES LABELS replay)
endforeach()

add_test(NAME replay.errors.malformed_lines
         COMMAND ${replay_check} --malformed ${CMAKE_CURRENT_LIST_DIR}/errors/malformed.cases)
add_test(NAME replay.errors.malformed_png_lines
         COMMAND ${replay_check} --malformed ${CMAKE_CURRENT_LIST_DIR}/errors/malformed_png.cases --png-dir)
add_test(NAME replay.errors.arguments COMMAND ${replay_check} --arguments ${PROJECT_VERSION})
# Scripts at the limits of their size; a sanitizer's runtime cannot start in
# the small address space the other builds are run in.
if(SNAKE40_SANITIZE)
  set(replay_memory_limit --no-memory-limit)
endif()
add_test(NAME replay.errors.limits COMMAND ${replay_check} --limits ${replay_memory_limit})
set_tests_properties(replay.errors.malformed_lines replay.errors.malformed_png_lines
                     replay.errors.arguments replay.errors.limits PROPERTIES LABELS replay)

# What a png line means to the replay and to the game's --play.
add_executable(replay_script_tests ${CMAKE_CURRENT_LIST_DIR}/script_test.cpp)
target_link_libraries(replay_script_tests PRIVATE snake40_script GTest::gtest_main)
gtest_discover_tests(replay_script_tests PROPERTIES LABELS replay)

# The screenshots README shows, made again and checked against the replay's
# own colours and the committed pictures.
add_test(NAME replay.screenshots
         COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_LIST_DIR}/check_screenshots.py
                 $<TARGET_FILE:snake40-replay> ${SNAKE40_FONT}
                 ${PROJECT_SOURCE_DIR}/docs/screenshots)
set_tests_properties(replay.screenshots PROPERTIES LABELS replay)

# The run as an animated GIF.
include(${CMAKE_CURRENT_LIST_DIR}/gif_tests.cmake)
