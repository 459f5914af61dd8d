# The window: the fit of the picture, the keys and waits on SDL's display-less
# driver, and the real program in a window under Xvfb with real key events.
if(TARGET snake40_window)
  add_executable(window_fit_tests ${CMAKE_CURRENT_LIST_DIR}/window_fit_test.cpp)
  target_link_libraries(window_fit_tests PRIVATE snake40_device_common GTest::gtest_main)
  gtest_discover_tests(window_fit_tests)

  add_executable(window_keys_tests ${CMAKE_CURRENT_LIST_DIR}/window_keys_test.cpp)
  target_link_libraries(window_keys_tests PRIVATE snake40_window_keys GTest::gtest_main)
  gtest_discover_tests(window_keys_tests)

  add_executable(window_screenshot_tests ${CMAKE_CURRENT_LIST_DIR}/window_screenshot_test.cpp)
  target_link_libraries(window_screenshot_tests PRIVATE snake40_window GTest::gtest_main)
  gtest_discover_tests(window_screenshot_tests)

  # The device loads SDL itself; the test links it to push the desktop's events.
  pkg_check_modules(SDL2_FOR_TESTS REQUIRED IMPORTED_TARGET sdl2)
  add_executable(window_device_tests ${CMAKE_CURRENT_LIST_DIR}/window_device_test.cpp)
  target_link_libraries(window_device_tests PRIVATE snake40_window PkgConfig::SDL2_FOR_TESTS
                        GTest::gtest_main)
  gtest_discover_tests(window_device_tests PROPERTIES TIMEOUT 120)

  # The game-over flash counted on every present of a real window under Xvfb:
  # a program that plays a script as snake40 --play does, and writes down
  # what the window showed at each SDL_UpdateWindowSurface*.
  add_executable(window_flash_presenter ${CMAKE_CURRENT_LIST_DIR}/window_flash_presenter.cpp)
  target_link_libraries(window_flash_presenter PRIVATE snake40_game snake40_window
                        snake40_fontfile snake40_demo PkgConfig::SDL2_FOR_TESTS)
  add_test(NAME window.flash
           COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_LIST_DIR}/test_window_flash.py
                   $<TARGET_FILE:window_flash_presenter>)
  set_tests_properties(window.flash PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77
                                               LABELS "window;xvfb")

  # A game controller: SDL's virtual pad in the device's own process, in a
  # window on an X server of the test's own, and on the display-less driver.
  add_executable(window_pad_tests ${CMAKE_CURRENT_LIST_DIR}/window_pad_test.cpp)
  target_link_libraries(window_pad_tests PRIVATE snake40_window PkgConfig::SDL2_FOR_TESTS
                        GTest::gtest_main)
  target_include_directories(window_pad_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/lib)  # the pad
  add_test(NAME window.pad
           COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_LIST_DIR}/under_xvfb.py
                   $<TARGET_FILE:window_pad_tests>)
  set_tests_properties(window.pad PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77
                                             LABELS "window;xvfb")
  # The display-less window never has the focus, and SDL gives a pad's
  # presses only to a window that has it, unless told otherwise.
  add_test(NAME window.pad_without_display COMMAND window_pad_tests)
  set_tests_properties(window.pad_without_display PROPERTIES
                       ENVIRONMENT "DISPLAY=;SDL_VIDEODRIVER=dummy;SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1"
                       TIMEOUT 120)

  # The close button of a window manager, and keys of a Russian layout.
  pkg_check_modules(X11_FOR_TESTS REQUIRED IMPORTED_TARGET x11)
  add_executable(x_helper ${CMAKE_CURRENT_LIST_DIR}/x_helper.cpp)
  target_link_libraries(x_helper PRIVATE PkgConfig::X11_FOR_TESTS)

  foreach(scenario play close no_display signals fullscreen pause layout wakeups)
    add_test(NAME window.${scenario}
             COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_LIST_DIR}/window_xvfb_test.py
                     ${scenario} --snake40 $<TARGET_FILE:snake40>
                     --x-helper $<TARGET_FILE:x_helper>)
    set_tests_properties(window.${scenario} PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77
                                                         LABELS "window;xvfb")
  endforeach()

  # The screenshot key: where its PNG goes, and that it is the picture shown and
  # leaves no trace in a recording.
  foreach(scenario folders recorded)
    add_test(NAME window.screenshot.${scenario}
             COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_LIST_DIR}/window_screenshot_xvfb_test.py
                     ${scenario} --snake40 $<TARGET_FILE:snake40>
                     --x-helper $<TARGET_FILE:x_helper> --replay $<TARGET_FILE:snake40-replay>)
    set_tests_properties(window.screenshot.${scenario} PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77
                                                                    LABELS "window;xvfb")
  endforeach()

  # Ways out while recording (every ending signal, the X server gone, a file-size limit),
  # replayed to the window's last picture; and a server with a second screen.
  foreach(scenario signal_table display_lost file_size_limit second_screen)
    add_test(NAME window.${scenario}
             COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_LIST_DIR}/window_xvfb_test.py
                     ${scenario} --snake40 $<TARGET_FILE:snake40>
                     --x-helper $<TARGET_FILE:x_helper>
                     --framedump $<TARGET_FILE:snake40-framedump>)
    set_tests_properties(window.${scenario} PROPERTIES TIMEOUT 480 SKIP_RETURN_CODE 77
                                                         LABELS "window;xvfb")
  endforeach()
endif()
