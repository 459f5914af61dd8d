# common.cmake -- what the devices share and the game never uses: the rule of
# when a wait ends, the picture's fit and scaler, the Cyrillic layout, the
# signals that end a run, the system's clock. Included by the native devices and by the page's device.
include_guard(GLOBAL)

add_library(snake40_device_common STATIC
  src/devices/common/wait_rule.cpp
  src/devices/common/wait_loop.cpp
  src/devices/common/window_fit.cpp
  src/devices/common/picture_scaler.cpp
)
target_link_libraries(snake40_device_common PUBLIC snake40_platform)
if(EMSCRIPTEN)
  target_compile_options(snake40_device_common PRIVATE -fexceptions)
else()
  target_sources(snake40_device_common PRIVATE src/devices/common/ending_signals.cpp)
  # The real clock: the page has clocks of its own.
  add_library(snake40_systemclock STATIC src/devices/common/system_clock.cpp)
  target_link_libraries(snake40_systemclock PUBLIC snake40_platform)
endif()
