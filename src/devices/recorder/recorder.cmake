# recorder.cmake -- the recorder: stands between the game and any device (the
# page's too) and writes the game down as a replay script.
include_guard(GLOBAL)
include(${PROJECT_SOURCE_DIR}/src/script/script.cmake)

add_library(snake40_recorder STATIC
  ${CMAKE_CURRENT_LIST_DIR}/record_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recording_device.cpp
)
target_link_libraries(snake40_recorder PUBLIC snake40_script_writer snake40_device_common
                      snake40_systemclock)
if(EMSCRIPTEN)
  target_compile_options(snake40_recorder PRIVATE -fexceptions)
endif()
