# snake40-replay: the real program on a scripted clock, keyboard and screen.
add_library(snake40script STATIC
  tools/replay/script.cpp
  tools/replay/scripted_device.cpp
)
target_include_directories(snake40script PUBLIC tools)
target_link_libraries(snake40script PUBLIC snake40core)

add_executable(snake40-replay tools/replay/replay_main.cpp)
target_link_libraries(snake40-replay PRIVATE snake40script snake40fontfile)
install(TARGETS snake40-replay RUNTIME DESTINATION bin)
