# Unit tests of the screen, keyboard, clock, random source and lists.
add_executable(core_tests
  ${CMAKE_CURRENT_LIST_DIR}/random_clock_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_screen_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keyboard_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_list_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wait_rule_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pc_keys_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_scaler_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/russian_layout_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/printable_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flash_form_test.cpp
)
target_link_libraries(core_tests PRIVATE snake40_game snake40_device_common snake40_fontfile
                      GTest::gtest_main)
target_include_directories(core_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
gtest_discover_tests(core_tests)
