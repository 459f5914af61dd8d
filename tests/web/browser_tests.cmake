# browser_tests.cmake -- the browser device's tests on this machine, and the page test's dumper
#
# The page's own test (make test-web) plays it in Chromium and is not run by CTest.

# The pictures a replay shows at chosen waits, for the page test to compare the
# canvas with, pixel for pixel.
add_executable(snake40-framedump ${CMAKE_CURRENT_LIST_DIR}/framedump.cpp)
target_link_libraries(snake40-framedump PRIVATE snake40_script snake40_fontfile)
# Beside snake40 and snake40-replay, where make test-web looks for it.
set_target_properties(snake40-framedump PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The page's key translation, tried on every kind of key a page reports, and
# its local time across a daylight-saving change.
add_executable(browser_tests ${CMAKE_CURRENT_LIST_DIR}/browser_keys_test.cpp
                             ${CMAKE_CURRENT_LIST_DIR}/page_time_test.cpp)
target_link_libraries(browser_tests PRIVATE snake40_browser_keys GTest::gtest_main)
gtest_discover_tests(browser_tests)
