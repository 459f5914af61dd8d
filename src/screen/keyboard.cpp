// keyboard.cpp -- the key poll, the pauses and the line editor of the question
#include "screen/keyboard.h"

#include "platform/machine.h"
#include "screen/text_screen.h"

namespace snake40 {

namespace {

constexpr std::uint8_t enterKey = pcKey::enter.character, backspaceKey = pcKey::backspace.character,
                       tabKey = pcKey::tab.character, escKey = pcKey::esc.character;

// The ticks of the 18.2 Hz system clock that n seconds make: 73 for 4 seconds.
int pauseMs(int seconds) {
  const int ticks = 18 * seconds + (seconds + 2) / 5;
  return ticks * 10000 / 182;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// The line being edited and where it stands on the screen.
struct LineEditor {
  char bytes[lineRoom] = {};
  int length = 0;
  int caret = 0;           // 0 to length
  bool inserting = false;  // every question starts in overwrite mode
  int startRow = 1;        // where the first character of the line goes
  int startColumn = 1;
  int drawnLength = 0;  // characters on the screen from the last redraw
};

// Row and column of the character at index i of the line (column 41 is not
// used: index i always maps to a real cell, possibly below row 24).
void cellOf(const LineEditor& line, int index, int& row, int& column) {
  const int offset = line.startColumn - 1 + index;
  row = line.startRow + offset / screenColumns;
  column = offset % screenColumns + 1;
}

// Draws the line from its start and blanks what a shorter line left behind.
// The text window scrolls when the line runs past row 24; the line's start
// moves up with it.
void redraw(LineEditor& line) {
  TextScreen& screen = textScreen();
  const int total = line.length > line.drawnLength ? line.length : line.drawnLength;
  moveCursor(line.startRow, line.startColumn);
  for (int i = 0; i < total; ++i) {
    const int scrollsBefore = screen.scrolls;
    putByte(i < line.length ? static_cast<std::uint8_t>(line.bytes[i]) : ' ');
    line.startRow -= screen.scrolls - scrollsBefore;
  }
  line.drawnLength = line.length;
  int row = 0, column = 0;
  cellOf(line, line.caret, row, column);
  Picture& picture = screen.picture;
  picture.caretRow = row > 24 ? 24 : row;
  picture.caretColumn = column;
}

// Types one character at the caret; false when the line has no room for it.
bool typeCharacter(LineEditor& line, char byte) {
  if (line.inserting || line.caret == line.length) {
    if (line.length >= lineRoom) return false;
    for (int i = line.length; i > line.caret; --i) line.bytes[i] = line.bytes[i - 1];
    ++line.length;
  }
  line.bytes[line.caret++] = byte;
  return true;
}

void deleteAt(LineEditor& line, int index) {
  for (int i = index; i + 1 < line.length; ++i) line.bytes[i] = line.bytes[i + 1];
  --line.length;
}

// Applies one key to the line. Returns true when the key was Enter.
bool editLine(LineEditor& line, KeyPress key) {
  Device& device = attachedDevice();
  if (key.character == enterKey) return true;
  if (key.character == 0) {
    switch (key.scanCode) {
      case pcKey::left.scanCode:
        if (line.caret > 0) --line.caret;
        break;
      case pcKey::right.scanCode:
        if (line.caret < line.length)
          ++line.caret;
        else if (!typeCharacter(line, ' '))
          device.beep();
        break;
      case pcKey::home.scanCode:
        line.caret = 0;
        break;
      case pcKey::end.scanCode:
        line.caret = line.length;
        break;
      case pcKey::ins.scanCode:
        line.inserting = !line.inserting;
        break;
      case pcKey::del.scanCode:
        if (line.caret < line.length) deleteAt(line, line.caret);
        break;
      case pcKey::ctrlLeft.scanCode:  // to the start of the word before the caret
        while (line.caret > 0 && line.bytes[line.caret - 1] == ' ') --line.caret;
        while (line.caret > 0 && line.bytes[line.caret - 1] != ' ') --line.caret;
        break;
      case pcKey::ctrlRight.scanCode:  // to the start of the next word
        while (line.caret < line.length && line.bytes[line.caret] != ' ') ++line.caret;
        while (line.caret < line.length && line.bytes[line.caret] == ' ') ++line.caret;
        break;
      case pcKey::ctrlEnd.scanCode:
        line.length = line.caret;
        break;
      case pcKey::up.scanCode:
      case pcKey::down.scanCode:
        device.beep();
        break;
      default:  // F1 to F10 and the rest do nothing
        break;
    }
    return false;
  }
  switch (key.character) {
    case backspaceKey:
      if (line.caret > 0) deleteAt(line, --line.caret);
      break;
    case escKey:
      line.length = 0;
      line.caret = 0;
      break;
    case tabKey:  // blanks, as the space bar types them, up to the next multiple of 8
      do {
        if (!typeCharacter(line, ' ')) {
          device.beep();
          break;
        }
      } while (line.caret % 8 != 0);
      break;
    default:
      if (key.character >= 32 && !typeCharacter(line, static_cast<char>(key.character)))
        device.beep();
      break;
  }
  return false;
}

KeyPress nextKey() {
  KeyPress key;
  while (!popKey(keyQueue(), key)) {
    TextScreen& screen = textScreen();
    screen.picture.caretVisible = true;
    // The caret blinks in the colour the next typed character takes.
    screen.picture.caretColour = static_cast<std::uint8_t>(screen.currentColour);
    Device& device = attachedDevice();
    device.wait(WaitKind::keyWait, 0, pictureToShow(device), keyQueue());
    screen.picture.caretVisible = false;
  }
  return key;
}

}  // namespace

// What every frame runs is marked hot, to lie with the rest of the frame (game.cpp).
[[gnu::hot]] KeyText pollKey() {
  attachedDevice().collectKeys(keyQueue());
  KeyPress key;
  while (popKey(keyQueue(), key)) {
    if (key.character != 0) return KeyText{{key.character, 0}, 1};
    if (key.scanCode != 0) return extendedKey(key.scanCode);
    // a press with neither code has no text: the next one is taken instead
  }
  return KeyText{};
}

void pauseSeconds(int seconds) {
  Device& device = attachedDevice();
  // Keys typed before the pause are already waiting and do not end it.
  device.collectKeys(keyQueue());
  device.wait(WaitKind::startPause, pauseMs(seconds), pictureToShow(device), keyQueue());
}

[[gnu::hot]] void waitFrame() {
  Device& device = attachedDevice();
  device.wait(WaitKind::framePause, framePauseMs, pictureToShow(device), keyQueue());
}

bool takeAnswer(std::string_view line, LineText& answer) {
  std::size_t at = 0;
  const std::size_t end = line.size();
  while (at < end && isBlank(line[at])) ++at;
  std::size_t from = at, to = at;
  if (at < end && line[at] == '"') {
    from = ++at;
    while (at < end && line[at] != '"') ++at;
    to = at;
    if (at < end) ++at;  // the closing quotation mark
  } else {
    while (at < end && line[at] != ',') ++at;
    to = at;
    while (to > from && line[to - 1] == ' ') --to;
  }
  answer.length = 0;
  for (std::size_t i = from; i < to && answer.length < lineRoom; ++i)
    answer.bytes[answer.length++] = line[i];
  while (at < end && isBlank(line[at])) ++at;
  return at == end;
}

LineText readLine(std::string_view prompt) {
  static constexpr Cp866Text redo{"Redo from start"};
  LineText answer;
  for (;;) {
    // The prompt and "? " without a fit check and without a line end.
    for (char byte : prompt) putByte(static_cast<std::uint8_t>(byte));
    putByte('?');
    putByte(' ');
    TextScreen& screen = textScreen();
    LineEditor line;
    if (screen.cursorColumn > screenColumns) endLine();
    line.startRow = screen.cursorRow;
    line.startColumn = screen.cursorColumn;
    redraw(line);
    while (!editLine(line, nextKey())) redraw(line);
    // Enter ends the line from the row of its last character.
    int row = line.startRow, column = line.startColumn;
    if (line.length > 0) {
      cellOf(line, line.length - 1, row, column);
      ++column;
    }
    moveCursor(row > 24 ? 24 : row, column > screenColumns ? screenColumns : column);
    if (column > screenColumns) screen.cursorColumn = screenColumns + 1;
    endLine();
    if (takeAnswer(std::string_view(line.bytes, line.length), answer)) return answer;
    endLine();
    printText(redo);
  }
}

}  // namespace snake40
