# layers.cmake -- the game's layers, one library per folder of src/

# GameState and its records: plain data, headers only.
add_library(snake40_state INTERFACE)
target_include_directories(snake40_state INTERFACE ${PROJECT_SOURCE_DIR}/src)

# The machine the game sees: the device seam, the keyboard buffer, the clock,
# the random source, code page 866, the PC keyboard table, font, palette.
add_library(snake40_platform STATIC
  src/platform/device.cpp
  src/platform/cp866.cpp
  src/platform/printable.cpp
  src/platform/font.cpp
  src/platform/clock.cpp
  src/platform/random.cpp
)
target_include_directories(snake40_platform PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(snake40_platform PUBLIC SNAKE40_FONT_PATH="${SNAKE40_FONT}")

# The text screen, the keyboard queue and line input.
add_library(snake40_screen STATIC
  src/screen/text_screen.cpp
  src/screen/keyboard.cpp
)
target_link_libraries(snake40_screen PUBLIC snake40_platform)

# Steering and the body.
add_library(snake40_snake STATIC src/snake/snake.cpp)
target_link_libraries(snake40_snake PUBLIC snake40_state snake40_screen)

# Everything else on the field, and the status and message rows.
add_library(snake40_field STATIC
  src/field/spawn.cpp
  src/field/bananas.cpp
  src/field/bombs.cpp
  src/field/crates.cpp
  src/field/prizes.cpp
  src/field/status_rows.cpp
)
target_link_libraries(snake40_field PUBLIC snake40_state snake40_screen)

# Program start, new game, the frame loop and game over.
add_library(snake40_game STATIC src/game/game.cpp)
target_link_libraries(snake40_game PUBLIC snake40_snake snake40_field)

# Every library the game is made of, in the order a link wants them.
set(SNAKE40_CORE_LAYERS snake40_game snake40_snake snake40_field snake40_screen snake40_platform)
