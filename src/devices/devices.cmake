# devices.cmake -- the real devices: each knows the platform's seam and
# nothing of the game.
find_package(PkgConfig REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/common/common.cmake)

# The terminal: its descriptions from the terminfo database of ncurses.
pkg_check_modules(NCURSESW REQUIRED IMPORTED_TARGET ncursesw)
add_library(snake40_terminal_keys STATIC ${CMAKE_CURRENT_LIST_DIR}/terminal/terminal_keys.cpp)
target_link_libraries(snake40_terminal_keys PUBLIC snake40_device_common)
add_library(snake40_terminal STATIC
  ${CMAKE_CURRENT_LIST_DIR}/terminal/terminal_colours.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal/terminal_strings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal/terminal_painter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal/terminal_signals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal/terminal_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal/terminal_device.cpp
)
target_link_libraries(snake40_terminal PUBLIC snake40_terminal_keys snake40_systemclock
                      PkgConfig::NCURSESW)

# The page's key translation is plain C++, tested natively too.
include(${CMAKE_CURRENT_LIST_DIR}/browser/browser.cmake)

set(SNAKE40_DEVICE_LIBS snake40_terminal)
if(SNAKE40_WINDOW)
  # The window compiles against SDL's headers but loads the library itself
  # when a window opens: the terminal game never maps SDL and its dozens of
  # dependencies.
  pkg_check_modules(SDL2 REQUIRED sdl2)
  find_package(Threads REQUIRED)
  # The window's key translation knows SDL's key names and calls nothing.
  add_library(snake40_window_keys STATIC ${CMAKE_CURRENT_LIST_DIR}/window/window_keys.cpp
              ${CMAKE_CURRENT_LIST_DIR}/window/window_pad.cpp)
  target_include_directories(snake40_window_keys SYSTEM PUBLIC ${SDL2_INCLUDE_DIRS})
  target_compile_options(snake40_window_keys PUBLIC ${SDL2_CFLAGS_OTHER})
  target_link_libraries(snake40_window_keys PUBLIC snake40_device_common)
  add_library(snake40_window STATIC
    ${CMAKE_CURRENT_LIST_DIR}/window/sdl_library.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/desktop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/window_signals.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/window_sound.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/window_pads.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/window_hold.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/window_screenshot.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/window_device.cpp
  )
  target_link_libraries(snake40_window PUBLIC snake40_window_keys snake40_systemclock
                        Threads::Threads ${CMAKE_DL_LIBS} PRIVATE snake40_png)
  list(APPEND SNAKE40_DEVICE_LIBS snake40_window)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/recorder/recorder.cmake)
