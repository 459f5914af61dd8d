# common.cmake -- what the devices share and the game never uses: the rule of
# when a wait ends, the picture's fit and scaler, the Cyrillic layout, the
# signals that end a run, the system's clock. Included by the native devices and by the page's device.
include_guard(GLOBAL)

add_library(snake40_device_common STATIC
  ${CMAKE_CURRENT_LIST_DIR}/wait_rule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wait_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_fit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_scaler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flash_form.cpp
)
target_link_libraries(snake40_device_common PUBLIC snake40_platform)
if(EMSCRIPTEN)
  target_compile_options(snake40_device_common PRIVATE -fexceptions)
else()
  target_sources(snake40_device_common PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ending_signals.cpp)
endif()
# The real clock. The page tells the time by clocks of its own, and shows a
# recording's pauses by this one.
add_library(snake40_systemclock STATIC ${CMAKE_CURRENT_LIST_DIR}/system_clock.cpp)
target_link_libraries(snake40_systemclock PUBLIC snake40_platform)
