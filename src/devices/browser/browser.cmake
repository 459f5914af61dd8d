# browser.cmake -- the page's device: its key translation (plain C++, tested
# natively too), and with emscripten the device and its two clocks.
include(${PROJECT_SOURCE_DIR}/src/devices/common/common.cmake)
add_library(snake40_browser_keys STATIC ${CMAKE_CURRENT_LIST_DIR}/browser_keys.cpp)
target_link_libraries(snake40_browser_keys PUBLIC snake40_device_common)

if(EMSCRIPTEN)
  add_library(snake40_browser STATIC ${CMAKE_CURRENT_LIST_DIR}/browser_device.cpp)
  target_link_libraries(snake40_browser PUBLIC snake40_browser_keys)
  # The page's clock, one of two: the browser's local time for players, and
  # the test page's made-up clock with its record of the run.
  add_library(snake40_browser_clock STATIC ${CMAKE_CURRENT_LIST_DIR}/page_clock.cpp)
  target_link_libraries(snake40_browser_clock PUBLIC snake40_platform)
  # The test page writes its run down with the recorder's script writer.
  include(${PROJECT_SOURCE_DIR}/src/script/script.cmake)
  add_library(snake40_browser_testclock STATIC ${CMAKE_CURRENT_LIST_DIR}/test_clock.cpp)
  target_link_libraries(snake40_browser_testclock PUBLIC snake40_platform snake40_script_writer)
  foreach(library snake40_browser_keys snake40_browser snake40_browser_clock snake40_browser_testclock
          snake40_script_writer)
    target_compile_options(${library} PRIVATE -fexceptions)
  endforeach()
endif()
