// terminal_strings.cpp -- the terminal's strings, filled in, and the shortest way to move its
// cursor
#include "devices/terminal/terminal_strings.h"

#include <curses.h>  // tiparm, the one call of the terminal library here

#include <cstring>

namespace snake40 {

Filled fillIn(const char* text) {
  Filled filled;
  if (text == nullptr) return filled;
  std::size_t length = 0;
  for (const char* c = text; *c != 0; ++c) {
    if (c[0] == '$' && c[1] == '<') {  // padding: $<5>, $<2*/>
      const char* end = c + 2;
      while (*end != 0 && std::strchr("0123456789.*/", *end) != nullptr) ++end;
      if (*end == '>') {
        c = end;
        continue;
      }
    }
    if (length == sizeof filled.bytes) return Filled{};  // too long to be ours
    filled.bytes[length++] = *c;
  }
  filled.length = static_cast<std::uint8_t>(length);
  filled.ready = true;
  return filled;
}

namespace {

[[gnu::hot]] int decimalLength(int value) {
  int length = 1;
  for (; value >= 10; value /= 10) ++length;
  return length;
}

[[gnu::hot]] char* writeDecimal(int value, char* to) {
  const int length = decimalLength(value);
  for (int i = length - 1; i >= 0; --i, value /= 10) to[i] = static_cast<char>('0' + value % 10);
  return to + length;
}

[[gnu::hot]] int shapedLength(const NumberShape& shape, const int (&numbers)[2]) {
  int length = shape.before + shape.between + shape.after;
  for (int i = 0; i < shape.numbers; ++i) length += decimalLength(numbers[i] + shape.offset[i]);
  return length;
}

[[gnu::hot]] MeasuredString asItIs(const Filled& filled) {
  MeasuredString string;
  if (!filled.ready) return string;
  string.bytes = filled.bytes;
  string.length = filled.length;
  return string;
}

[[gnu::hot]] MeasuredString shaped(const NumberShape& shape, int first, int second) {
  MeasuredString string;
  string.shape = &shape;
  string.numbers[0] = first;
  string.numbers[1] = second;
  const int length = shapedLength(shape, string.numbers);
  // As long as tiparm would fill it in: too long to be one of ours.
  if (length <= static_cast<int>(sizeof(Filled::bytes))) string.length = length;
  return string;
}

[[gnu::hot]] bool holds(const NumberShape& shape, int number) {
  return number >= shape.first && number <= shape.last;
}

// A string written from its shape is exactly what tiparm filled in.
bool reads(const NumberShape& shape, int first, int second, const Filled& filled) {
  if (!filled.ready || first + shape.offset[0] < 0 || second + shape.offset[1] < 0) return false;
  const MeasuredString string = shaped(shape, first, second);
  if (string.length != filled.length) return false;
  char bytes[sizeof(Filled::bytes)];
  writeMeasured(string, bytes);
  return std::memcmp(bytes, filled.bytes, filled.length) == 0;
}

// A number written in decimal in a filled-in string: no digit on either side.
struct DigitRun {
  int start = 0, length = 0, value = 0;
};
constexpr int runRoom = sizeof(Filled::bytes) / 2 + 1;
constexpr int longestRun = 6;  // a number as large as ours, plus what a string adds to it

// The runs written as a number is (no leading zeros); how many.
int digitRuns(const Filled& filled, DigitRun (&runs)[runRoom]) {
  int count = 0;
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  for (int at = 0; at < filled.length;) {
    if (!isDigit(filled.bytes[at])) {
      ++at;
      continue;
    }
    DigitRun run{at, 0, 0};
    while (at < filled.length && isDigit(filled.bytes[at])) {
      if (run.length < longestRun) run.value = run.value * 10 + (filled.bytes[at] - '0');
      ++run.length;
      ++at;
    }
    const bool asWritten =
        run.length <= longestRun && (run.length == 1 || filled.bytes[run.start] != '0');
    if (asWritten) runs[count++] = run;
  }
  return count;
}

// The filled-in string with its runs of digits first and (if given) second
// taken for numbers.
NumberShape shapeAround(const Filled& filled, const DigitRun& first, const DigitRun* second) {
  NumberShape shape;
  shape.numbers = second != nullptr ? 2 : 1;
  shape.before = static_cast<std::uint8_t>(first.start);
  const int firstEnd = first.start + first.length;
  const int afterStart = second != nullptr ? second->start + second->length : firstEnd;
  shape.between = static_cast<std::uint8_t>(second != nullptr ? second->start - firstEnd : 0);
  shape.after = static_cast<std::uint8_t>(filled.length - afterStart);
  std::memcpy(shape.text, filled.bytes, shape.before);
  std::memcpy(shape.text + shape.before, filled.bytes + firstEnd, shape.between);
  std::memcpy(shape.text + shape.before + shape.between, filled.bytes + afterStart, shape.after);
  return shape;
}

Filled filledByLibrary(const char* text, int number) {
  return fillIn(text != nullptr ? tiparm(text, number) : nullptr);
}

Filled addressByLibrary(const char* text, int row, int column) {
  return fillIn(text != nullptr ? tiparm(text, row, column) : nullptr);
}

}  // namespace

[[gnu::hot]] std::size_t writeMeasured(const MeasuredString& string, char* to) {
  if (string.length < 0) return 0;
  if (string.shape == nullptr) {
    std::memcpy(to, string.bytes, static_cast<std::size_t>(string.length));
    return static_cast<std::size_t>(string.length);
  }
  const NumberShape& shape = *string.shape;
  const char* text = shape.text;
  char* at = to;
  std::memcpy(at, text, shape.before);
  at = writeDecimal(string.numbers[0] + shape.offset[0], at + shape.before);
  if (shape.numbers == 2) {
    std::memcpy(at, text + shape.before, shape.between);
    at = writeDecimal(string.numbers[1] + shape.offset[1], at + shape.between);
  }
  std::memcpy(at, text + shape.before + shape.between, shape.after);
  return static_cast<std::size_t>(at + shape.after - to);
}

void TerminalStrings::read(const TerminalDescription& description) {
  *this = TerminalStrings();
  auto text = [&description](const char* name) {
    return description.text != nullptr ? description.text(name) : nullptr;
  };
  cursorAddress_ = text("cup");
  // Down is cud, not cud1: that is often a line feed, which the tty may turn into CR LF.
  const char* numberedNames[numberedKinds] = {"cub", "cuf", "cuu",   "cud",
                                              "hpa", "vpa", "setaf", "setab"};
  for (int kind = 0; kind < numberedKinds; ++kind) {
    numberedTemplate_[kind] = text(numberedNames[kind]);
    learnShapes(kind);
  }
  learnAddressShape();
  fixed_.cursorLeft = fillIn(text("cub1"));
  fixed_.cursorUp = fillIn(text("cuu1"));
  fixed_.boldOn = fillIn(text("bold"));
  fixed_.reverseOn = fillIn(text("rev"));
  fixed_.attributesOff = fillIn(text("sgr0"));
  fixed_.originalColours = fillIn(text("op"));
  fixed_.clearScreen = fillIn(text("clear"));
  fixed_.hideCursor = fillIn(text("civis"));
  fixed_.showCursor = fillIn(text("cnorm"));
  fixed_.secondScreenOn = fillIn(text("smcup"));
  fixed_.secondScreenOff = fillIn(text("rmcup"));
  fixed_.keypadOn = fillIn(text("smkx"));
  fixed_.keypadOff = fillIn(text("rmkx"));
  fixed_.bell = fillIn(text("bel"));
  autoMargins_ = description.flag != nullptr && description.flag("am");
  wrapWaits_ = description.flag != nullptr && description.flag("xenl");
  colours_ = description.number != nullptr ? description.number("colors") : -1;
}

// The string filled in for each number in turn: a number the last shape
// reads joins it; another starts a shape of its own around the run of digits
// that reads the next number too (its last run when none does). A number
// whose string has no such run, or finds no room, stays the library's.
void TerminalStrings::learnShapes(int kind) {
  const char* text = numberedTemplate_[kind];
  if (text == nullptr) return;
  NumberShape* shapes = shapes_[kind];
  int count = 0;
  bool extending = false;
  Filled next = filledByLibrary(text, 0);
  for (int number = 0; number < shapedNumbers; ++number) {
    const Filled now = next;
    const bool last = number + 1 == shapedNumbers;
    if (!last) next = filledByLibrary(text, number + 1);
    if (extending && reads(shapes[count - 1], number, 0, now)) {
      shapes[count - 1].last = static_cast<short>(number);
      continue;
    }
    extending = false;
    if (!now.ready || count == shapeRoom) continue;
    DigitRun runs[runRoom];
    const int runCount = digitRuns(now, runs);
    if (runCount == 0) continue;
    NumberShape chosen;
    for (int i = runCount - 1; i >= 0; --i) {
      NumberShape shape = shapeAround(now, runs[i], nullptr);
      shape.offset[0] = runs[i].value - number;
      shape.first = shape.last = static_cast<short>(number);
      if (i == runCount - 1) chosen = shape;
      if (!last && reads(shape, number + 1, 0, next)) {
        chosen = shape;
        break;
      }
    }
    shapes[count++] = chosen;
    extending = true;
  }
}

// The address takes two numbers: its shape is found at one cell and must
// read every row at one column, every column at one row, and both diagonals.
// One with conditions in it is left to the library.
void TerminalStrings::learnAddressShape() {
  const char* text = cursorAddress_;
  if (text == nullptr || std::strstr(text, "%?") != nullptr) return;
  constexpr int baseRow = 3, baseColumn = 7, top = shapedNumbers - 1;
  const Filled base = addressByLibrary(text, baseRow, baseColumn);
  if (!base.ready) return;
  DigitRun runs[runRoom];
  const int runCount = digitRuns(base, runs);
  auto readsEverywhere = [text](const NumberShape& shape) {
    auto readsAt = [&](int row, int column) {
      const int first = shape.columnFirst ? column : row, second = shape.columnFirst ? row : column;
      return reads(shape, first, second, addressByLibrary(text, row, column));
    };
    for (int n = 0; n <= top; ++n)
      if (!readsAt(n, baseColumn) || !readsAt(baseRow, n) || !readsAt(n, n) || !readsAt(n, top - n))
        return false;
    return true;
  };
  for (int i = 0; i < runCount; ++i) {
    for (int j = i + 1; j < runCount; ++j) {
      for (const bool columnFirst : {false, true}) {
        NumberShape shape = shapeAround(base, runs[i], &runs[j]);
        shape.columnFirst = columnFirst;
        shape.offset[0] = runs[i].value - (columnFirst ? baseColumn : baseRow);
        shape.offset[1] = runs[j].value - (columnFirst ? baseRow : baseColumn);
        shape.first = 0;
        shape.last = top;
        if (readsEverywhere(shape)) {
          addressShape_ = shape;
          return;
        }
      }
    }
  }
}

// Not inlined: the planner asks for several strings, and one body of this
// serves them all from few lines of code.
[[gnu::hot, gnu::noinline]] MeasuredString TerminalStrings::numberedString(Numbered kind,
                                                                           int number,
                                                                           Filled& room) const {
  const int index = static_cast<int>(kind);
  for (const NumberShape& shape : shapes_[index])
    if (holds(shape, number)) return shaped(shape, number, 0);
  room = filledByLibrary(numberedTemplate_[index], number);
  return asItIs(room);
}

[[gnu::hot]] MeasuredString TerminalStrings::addressString(int row, int column,
                                                           Filled& room) const {
  const NumberShape& shape = addressShape_;
  if (holds(shape, row) && holds(shape, column))
    return shape.columnFirst ? shaped(shape, column, row) : shaped(shape, row, column);
  room = addressByLibrary(cursorAddress_, row, column);
  return asItIs(room);
}

namespace {

Filled filledFrom(const MeasuredString& string) {
  Filled filled;
  if (string.length < 0) return filled;
  filled.length = static_cast<std::uint8_t>(writeMeasured(string, filled.bytes));
  filled.ready = true;
  return filled;
}

}  // namespace

const Filled& TerminalStrings::numbered(Numbered kind, int number) {
  Filled room;
  numberedFilled_ = filledFrom(numberedString(kind, number, room));
  return numberedFilled_;
}

const Filled& TerminalStrings::cursorAddress(int row, int column) {
  Filled room;
  addressFilled_ = filledFrom(addressString(row, column, room));
  return addressFilled_;
}

namespace {

[[gnu::hot]] MeasuredString nothing() {
  MeasuredString string;
  string.bytes = "";
  string.length = 0;
  return string;
}

// Of the ways given, the first of the shortest the terminal has; -1 for none.
// One small loop where every way is tried in turn keeps the planner on few
// lines of code: a move runs after the pause, when every line costs.
[[gnu::hot]] int shortestOf(const MeasuredString* ways, int count) {
  int best = -1;
  for (int i = 0; i < count; ++i)
    if (ways[i].length >= 0 && (best < 0 || ways[i].length < ways[best].length)) best = i;
  return best;
}

}  // namespace

[[gnu::hot]] CursorMove planCursorMove(const TerminalStrings& strings, int fromRow, int fromColumn,
                                       int toRow, int toColumn) {
  CursorMove planned;
  if (fromRow == toRow && fromColumn == toColumn) return planned;
  // What the library fills in, for the strings no shape holds.
  Filled address, alongBySome, alongToColumn, bySomeRows, toRowRoom;
  const MeasuredString straight = strings.addressString(toRow, toColumn, address);
  if (fromRow >= 0 && fromColumn >= 0) {
    // Along the row: nothing, one back, some back, some on, or straight there.
    MeasuredString along[4];
    int alongCount = 0;
    if (toColumn == fromColumn) along[alongCount++] = nothing();
    if (toColumn == fromColumn - 1) along[alongCount++] = asItIs(strings.fixed().cursorLeft);
    if (toColumn != fromColumn)
      along[alongCount++] =
          toColumn < fromColumn
              ? strings.numberedString(Numbered::left, fromColumn - toColumn, alongBySome)
              : strings.numberedString(Numbered::right, toColumn - fromColumn, alongBySome);
    along[alongCount++] = strings.numberedString(Numbered::column, toColumn, alongToColumn);
    // To the row first, keeping the column, then along it.
    MeasuredString rowWays[3];
    int rowCount = 0;
    if (toRow == fromRow) {
      rowWays[rowCount++] = nothing();
    } else {
      if (toRow == fromRow - 1) rowWays[rowCount++] = asItIs(strings.fixed().cursorUp);
      rowWays[rowCount++] =
          toRow < fromRow ? strings.numberedString(Numbered::up, fromRow - toRow, bySomeRows)
                          : strings.numberedString(Numbered::down, toRow - fromRow, bySomeRows);
      rowWays[rowCount++] = strings.numberedString(Numbered::row, toRow, toRowRoom);
    }
    const int alongBest = shortestOf(along, alongCount);
    const int rowBest = shortestOf(rowWays, rowCount);
    // The address stays unless the two steps are shorter.
    if (alongBest >= 0 && rowBest >= 0) {
      const int stepsLength = rowWays[rowBest].length + along[alongBest].length;
      if (straight.length < 0 || stepsLength < straight.length) {
        planned.length = writeMeasured(rowWays[rowBest], planned.bytes);
        planned.length += writeMeasured(along[alongBest], planned.bytes + planned.length);
        return planned;
      }
    }
  }
  planned.length = writeMeasured(straight, planned.bytes);
  return planned;
}

}  // namespace snake40
