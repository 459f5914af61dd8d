// snake.cpp -- steering, the body move, the edges and the drawing of the snake
#include "snake/snake.h"

#include <cstdint>

#include "platform/ega_palette.h"
#include "screen/text_screen.h"

namespace snake40 {

namespace {
constexpr int snakeColour = ega::lightMagenta;
constexpr std::uint8_t headGlyph = 1;  // the smiling face
constexpr std::uint8_t bodyGlyph = 4;  // the diamond
}  // namespace

void directionStep(Direction direction, int& columnChange, int& rowChange) {
  columnChange = 0;
  rowChange = 0;
  switch (direction) {
    case Direction::up:
      rowChange = -1;
      break;
    case Direction::down:
      rowChange = 1;
      break;
    case Direction::left:
      columnChange = -1;
      break;
    case Direction::right:
      columnChange = 1;
      break;
    case Direction::none:
      break;
  }
}

void steer(GameState& state, const KeyText& keyText) {
  // Any direction may follow any other, turning back onto the body included.
  if (keyText == extendedKey(pcKey::up.scanCode))
    state.direction = Direction::up;
  else if (keyText == extendedKey(pcKey::down.scanCode))
    state.direction = Direction::down;
  else if (keyText == extendedKey(pcKey::left.scanCode))
    state.direction = Direction::left;
  else if (keyText == extendedKey(pcKey::right.scanCode))
    state.direction = Direction::right;
}

void advanceBody(GameState& state) {
  const int length = state.snakeLength;
  if (state.growPending == 0) {
    // The tail is blanked before the shift, whatever is drawn on it.
    moveCursor(segment(state, length).segmentY, segment(state, length).segmentX);
    printText(" ");
    for (int i = length - 1; i >= 1; --i) segment(state, i + 1) = segment(state, i);
  } else {
    // The tail stays: the copy hands its cell to the new last segment. At
    // the room of 200 the copy stops at the last entry there is.
    for (int i = length < segmentRoom ? length : segmentRoom - 1; i >= 1; --i)
      segment(state, i + 1) = segment(state, i);
    // Two or more growths since the last move (two bananas, or a banana and
    // owed growth): every new segment beyond the first takes the old tail's
    // cell too, rather than a cell left by an earlier game. A snake that a
    // replay script shortened since it grew holds no old tail to copy.
    if (state.segmentsGrown > 1 && state.segmentsGrown <= length) {
      const int oldTail = length - state.segmentsGrown + 1;  // where the old tail's cell is now
      for (int i = oldTail + 1; i <= length; ++i) segment(state, i) = segment(state, oldTail);
    }
  }
  state.segmentsGrown = 0;
}

void stepHead(GameState& state) {
  int columnChange = 0, rowChange = 0;
  directionStep(state.direction, columnChange, rowChange);
  segment(state, 1).segmentX += columnChange;
  segment(state, 1).segmentY += rowChange;
}

bool headOnEdge(const GameState& state) {
  const Segment& head = segment(state, 1);
  return head.segmentX == 1 || head.segmentX == 40 || head.segmentY == 0 || head.segmentY == 23;
}

void drawSnake(const GameState& state) {
  static constexpr char head[1] = {static_cast<char>(headGlyph)};
  static constexpr char body[1] = {static_cast<char>(bodyGlyph)};
  setColour(snakeColour);
  moveCursor(segment(state, 1).segmentY, segment(state, 1).segmentX);
  printText(std::string_view(head, 1));
  for (int i = 2; i <= state.snakeLength; ++i) {
    moveCursor(segment(state, i).segmentY, segment(state, i).segmentX);
    printText(std::string_view(body, 1));
  }
}

void payExtraGrowth(GameState& state) {
  // Owed growth at 200 segments grows nothing and clears the flag, as when
  // nothing is owed; the debt still falls, so the tail moves on.
  if (state.extraGrowth <= 0 || !growSnake(state)) state.growPending = 0;
  if (state.extraGrowth > INT32_MIN) --state.extraGrowth;
}

}  // namespace snake40
