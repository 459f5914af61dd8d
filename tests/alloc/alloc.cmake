# No heap allocation while the game runs: a binary of its own with counting
# replacements of operator new and malloc. A sanitizer build replaces them
# itself, so the test is left out there.
if(NOT SNAKE40_SANITIZE)
  add_executable(alloc_tests
    ${CMAKE_CURRENT_LIST_DIR}/alloc_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/allocation_count.cpp
    ${CMAKE_CURRENT_LIST_DIR}/busy_device.cpp
  )
  target_include_directories(alloc_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(alloc_tests PRIVATE
    snake40_player snake40_fontfile snake40_systemclock snake40_recorder GTest::gtest_main)
  # The names in the call stacks of a reported allocation.
  set_target_properties(alloc_tests PROPERTIES ENABLE_EXPORTS ON)
  gtest_discover_tests(alloc_tests)
endif()
