# demo.cmake -- --record and --play: a game written down as it is played, and
# a replay script shown on a real device; the program and the page share them.
include_guard(GLOBAL)
include(${PROJECT_SOURCE_DIR}/src/devices/recorder/recorder.cmake)

# A replay script shown on a real device (snake40 --play), read by the script layer.
add_library(snake40_playback STATIC ${CMAKE_CURRENT_LIST_DIR}/playback.cpp)
target_link_libraries(snake40_playback PUBLIC snake40_script snake40_systemclock)

add_library(snake40_demo STATIC ${CMAKE_CURRENT_LIST_DIR}/demo.cpp)
target_link_libraries(snake40_demo PUBLIC snake40_recorder snake40_playback)
target_compile_definitions(snake40_demo PRIVATE SNAKE40_VERSION="${PROJECT_VERSION}")
if(EMSCRIPTEN)
  target_compile_options(snake40_playback PRIVATE -fexceptions)
  target_compile_options(snake40_demo PRIVATE -fexceptions)
endif()
