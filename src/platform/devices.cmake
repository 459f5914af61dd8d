# The real devices and the game's executable.
find_package(PkgConfig REQUIRED)

add_library(snake40systemclock STATIC src/platform/system_clock.cpp)
target_include_directories(snake40systemclock PUBLIC src)

# The terminal, on the wide-character ncurses.
pkg_check_modules(NCURSESW REQUIRED IMPORTED_TARGET ncursesw)
add_library(snake40terminal STATIC src/platform/terminal_device.cpp src/platform/terminal_keys.cpp)
target_link_libraries(snake40terminal PUBLIC snake40core snake40systemclock PkgConfig::NCURSESW)

set(SNAKE40_DEVICE_LIBS snake40terminal)
if(SNAKE40_WINDOW)
  # The window compiles against SDL's headers but loads the library itself
  # when a window opens: the terminal game never maps SDL and its dozens of
  # dependencies.
  pkg_check_modules(SDL2 REQUIRED sdl2)
  add_library(snake40windowfit STATIC src/platform/window_fit.cpp)
  target_include_directories(snake40windowfit PUBLIC src)
  add_library(snake40window STATIC src/platform/window_device.cpp)
  target_include_directories(snake40window SYSTEM PRIVATE ${SDL2_INCLUDE_DIRS})
  target_compile_options(snake40window PRIVATE ${SDL2_CFLAGS_OTHER})
  target_link_libraries(snake40window PUBLIC snake40core snake40systemclock snake40windowfit
                        ${CMAKE_DL_LIBS})
  list(APPEND SNAKE40_DEVICE_LIBS snake40window)
endif()

add_executable(snake40 src/game/main.cpp)
target_link_libraries(snake40 PRIVATE ${SNAKE40_DEVICE_LIBS} snake40fontfile)
if(SNAKE40_WINDOW)
  target_compile_definitions(snake40 PRIVATE SNAKE40_HAVE_WINDOW=1)
endif()
target_compile_definitions(snake40 PRIVATE SNAKE40_VERSION="${PROJECT_VERSION}")
install(TARGETS snake40 RUNTIME DESTINATION bin)
