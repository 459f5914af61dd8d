// game_state.h -- the one record of all game state
//
// Created once at program start with every number 0 and every text empty,
// never re-created: each new game resets part of it and leaves the rest as
// the last game left it.
#pragma once

#include <cstdint>

#include "state/field_list.h"

namespace snake40 {

// The snake's heading; none only before the first game.
enum class Direction : std::uint8_t { none, up, down, left, right };

struct Segment {
  std::int32_t segmentX = 0;  // column
  std::int32_t segmentY = 0;  // row
};
struct Banana {
  std::int32_t bananaX = 0;
  std::int32_t bananaY = 0;
};
struct Bomb {
  std::int32_t bombX = 0;
  std::int32_t bombY = 0;
};
struct Bullet {
  std::int32_t bulletX = 0;
  std::int32_t bulletY = 0;
  std::int32_t bulletHeading = 0;  // 1 up, 2 down, 3 left, 4 right
};
struct AmmoCrate {
  std::int32_t crateX = 0;
  std::int32_t crateY = 0;
  std::int32_t crateRounds = 0;  // 1 to 9
};
struct Prize {
  std::int32_t prizeX = 0;
  std::int32_t prizeY = 0;
  std::int32_t prizeKind = 0;  // 1 to 8
};
// What each prize grants, by its kind. Only 1, 4, 5 and 6 change the game.
namespace prizeKind {
inline constexpr int invisibleBananas = 1, invisibleBombs = 2, unlimitedAmmo = 3, clearAll = 4,
                     lengthenBy5 = 5, superLength = 6, doubleSpeed = 7, halfSpeed = 8;
}  // namespace prizeKind

struct Effect {
  std::int32_t effectKind = 0;  // the prize's kind, or 0 for an invisible-banana effect run out
  std::int32_t effectSeconds = 0;
};

inline constexpr int segmentRoom = 200;

// A text the game keeps: the clock text of the last counted second (or what
// a replay script put there).
inline constexpr int keptTextRoom = 255;
struct KeptText {
  char bytes[keptTextRoom] = {};
  std::int32_t length = 0;
};

struct GameState {
  // The snake: entry 1 is the head, entry snakeLength the tail.
  Segment segments[segmentRoom] = {};
  std::int32_t snakeLength = 0;
  std::int32_t growPending = 0;  // 1 when the next body move keeps the tail
  std::int32_t extraGrowth = 0;  // segments still owed, one per frame
  Direction direction = Direction::none;
  // Growths decided since the last body move; when more than one, the next
  // move gives the old tail's cell to every new segment.
  std::int32_t segmentsGrown = 0;

  // The field: bananaCount is bananas.count, and so on for every list.
  FieldObjectList<Banana, 100> bananas;
  std::int32_t bananasVisible = 0;
  FieldObjectList<Bomb, 100> bombs;
  FieldObjectList<Bullet, 20> bullets;
  FieldObjectList<AmmoCrate, 30> crates;
  std::int32_t ammo = 0;
  FieldObjectList<Prize, 30> prizes;
  FieldObjectList<Effect, 20> effects;

  KeptText lastClockText;
  std::int32_t clockTicked = 0;
  std::int32_t roll = 0;  // the frame's spawn roll, 0 to 199

  std::int32_t statusColumn = 0;
  std::int32_t messageAge = 0;
};

// Segment i of the snake, 1 <= i <= 200.
inline Segment& segment(GameState& state, int i) {
  return state.segments[i - 1];
}
inline const Segment& segment(const GameState& state, int i) {
  return state.segments[i - 1];
}

// One segment more, as eating and owed growth decide it: false at the
// snake's room of 200 segments, where it stops growing (a growth at 200 is lost).
inline bool growSnake(GameState& state) {
  if (state.snakeLength >= segmentRoom) return false;
  ++state.snakeLength;
  ++state.segmentsGrown;
  state.growPending = 1;
  return true;
}

}  // namespace snake40
