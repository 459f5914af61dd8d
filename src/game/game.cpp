// game.cpp -- the frame loop and its step table, new game and game over
#include "game/game.h"

#include "field/bananas.h"
#include "field/bombs.h"
#include "field/crates.h"
#include "field/prizes.h"
#include "field/spawn.h"
#include "field/status_rows.h"
#include "platform/machine.h"
#include "platform/random.h"
#include "screen/keyboard.h"
#include "screen/text_screen.h"
#include "snake/snake.h"

namespace snake40 {

namespace {
GameState theGameState;
constexpr int startPauseSeconds = 4;
constexpr int flashPasses = 3;
constexpr Cp866Text continuePrompt{"Продолжить (д/н)"};
constexpr char yes = static_cast<char>(0xA4);  // д
}  // namespace

GameState& gameState() {
  return theGameState;
}

// [[gnu::hot]] marks what every frame runs: GCC puts it in .text.hot, which the
// linker lays out in one run, on the few pages a frame wakes to after its pause.
[[gnu::hot]] int runProgram(Device& device, const Font& font) {
  // Program start: the state zero-filled, the generator at its start value.
  theGameState = GameState{};
  randomSource() = RandomSource{};
  keyQueue() = KeyQueue{};
  attachDevice(device);
  initScreen(font);
  pauseSeconds(startPauseSeconds);
  do {
    newGame(theGameState);
    while (!runFrame(theGameState)) {
    }
  } while (askToContinue());
  closeScreen();
  return 0;
}

void newGame(GameState& state) {
  clearScreen();
  state.statusColumn = 1;
  state.clockTicked = 0;
  state.direction = Direction::right;
  state.snakeLength = 1;
  state.growPending = 0;
  segment(state, 1) = Segment{19, 12};
  clear(state.bananas);
  state.bananasVisible = 1;
  clear(state.bombs);
  clear(state.bullets);
  clear(state.crates);
  state.ammo = 0;
  clear(state.prizes);
  clear(state.effects);
  state.messageAge = 0;
}

[[gnu::hot]] bool runFrame(GameState& state) {
  const KeyText keyText = pollKey();  // 1
  steer(state, keyText);
  fireBullet(state, keyText);          // 2
  waitFrame();                         // 3
  advanceBody(state);                  // 4
  stepHead(state);                     // 5
  if (headOnEdge(state)) return true;  // 6
  drawSnake(state);                    // 7
  rollSpawn(state);                    // 8
  spawnBanana(state);                  // 9
  drawStatusRow(state);                // 10
  spawnBomb(state);                    // 11
  spawnCrate(state);                   // 12
  spawnPrize(state);                   // 13
  vanishCrates(state);                 // 14
  payExtraGrowth(state);               // 15
  collectPrizes(state);                // 16
  countDownEffects(state);             // 17
  pickUpCrates(state);                 // 18
  eatBananas(state);                   // 19
  eraseBananas(state);                 // 20
  wanderBananas(state);                // 21
  drawBananas(state);                  // 22
  if (headOnBomb(state)) return true;  // 23
  eraseBullets(state);                 // 24
  moveBullets(state);                  // 25
  resolveBulletHits(state);            // 26
  drawBullets(state);                  // 27
  ageMessageRow(state);                // 28
  return false;                        // 29: the loop goes round again
}

bool askToContinue() {
  // The flash: three times through the colours 1 to 15, each fill over the
  // whole screen, which then holds no pixel of the next fill's colour.
  for (int pass = 0; pass < flashPasses; ++pass)
    for (int flashColour = 1; flashColour <= 15; ++flashColour) floodFill(flashColour);
  clearScreen();
  // The prompt and the answer appear in the colour a frame step set last.
  const LineText answerText =
      readLine(std::string_view(continuePrompt.bytes, continuePrompt.length));
  return answerText.length == 1 && answerText.bytes[0] == yes;
}

}  // namespace snake40
