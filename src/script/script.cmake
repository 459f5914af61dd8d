# script.cmake -- the replay script: its reader, its writer and the scripted
# clock and keys, used by the game's --record and --play and by snake40-replay
include_guard(GLOBAL)

# The lines a recorder writes; it knows the platform's keys and clock only,
# and so builds for the test page too.
add_library(snake40_script_writer STATIC ${CMAKE_CURRENT_LIST_DIR}/script_writer.cpp)
target_link_libraries(snake40_script_writer PUBLIC snake40_platform)

# The reader and the scripted device; the page plays recordings with them too.
add_library(snake40_script STATIC
  ${CMAKE_CURRENT_LIST_DIR}/script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scripted_device.cpp
)
target_link_libraries(snake40_script PUBLIC snake40_game)
if(EMSCRIPTEN)
  target_compile_options(snake40_script PRIVATE -fexceptions)
endif()
