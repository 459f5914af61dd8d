# script.cmake -- the replay script: its reader and the scripted clock and keys,
# used by the game's --play and by snake40-replay alike
add_library(snake40_script STATIC
  src/script/script.cpp
  src/script/scripted_device.cpp
)
target_link_libraries(snake40_script PUBLIC snake40_game)
