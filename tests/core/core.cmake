# Unit tests of the screen, keyboard, clock, random source and lists.
add_executable(core_tests
  core/random_clock_test.cpp
  core/text_screen_test.cpp
  core/keyboard_test.cpp
  core/field_list_test.cpp
  core/font_test.cpp
  core/wait_rule_test.cpp
  core/pc_keys_test.cpp
  core/picture_scaler_test.cpp
  core/russian_layout_test.cpp
  core/printable_test.cpp
)
target_link_libraries(core_tests PRIVATE snake40_game snake40_device_common snake40_fontfile
                      GTest::gtest_main)
target_include_directories(core_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
gtest_discover_tests(core_tests)
