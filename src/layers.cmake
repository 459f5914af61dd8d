# layers.cmake -- the game's layers, one library per folder of src/

# GameState and its records: plain data, headers only.
add_library(snake40_state INTERFACE)
target_include_directories(snake40_state INTERFACE ${CMAKE_CURRENT_LIST_DIR})

# The machine the game sees: the device seam, the keyboard buffer, the clock,
# the random source, code page 866, the PC keyboard table, font, palette.
add_library(snake40_platform STATIC
  ${CMAKE_CURRENT_LIST_DIR}/platform/device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/cp866.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/printable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/random.cpp
)
target_include_directories(snake40_platform PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(snake40_platform PUBLIC SNAKE40_FONT_PATH="${SNAKE40_FONT}")

# The text screen, the keyboard queue and line input.
add_library(snake40_screen STATIC
  ${CMAKE_CURRENT_LIST_DIR}/screen/text_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen/keyboard.cpp
)
target_link_libraries(snake40_screen PUBLIC snake40_platform)

# Steering and the body.
add_library(snake40_snake STATIC ${CMAKE_CURRENT_LIST_DIR}/snake/snake.cpp)
target_link_libraries(snake40_snake PUBLIC snake40_state snake40_screen)

# Everything else on the field, and the status and message rows.
add_library(snake40_field STATIC
  ${CMAKE_CURRENT_LIST_DIR}/field/spawn.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field/bananas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field/bombs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field/crates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field/prizes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field/status_rows.cpp
)
target_link_libraries(snake40_field PUBLIC snake40_state snake40_screen)

# Program start, new game, the frame loop and game over.
add_library(snake40_game STATIC ${CMAKE_CURRENT_LIST_DIR}/game/game.cpp)
target_link_libraries(snake40_game PUBLIC snake40_snake snake40_field)

# Every library the game is made of, in the order a link wants them.
set(SNAKE40_CORE_LAYERS snake40_game snake40_snake snake40_field snake40_screen snake40_platform)
