// script.cpp -- reads and checks every line of a replay script, one command table
#include "script/script.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/clock.h"
#include "platform/cp866.h"
#include "platform/pc_keys.h"
#include "platform/printable.h"

namespace snake40::replay {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// A token as an error message may quote it: at most 40 characters, cut
// between two of them; control characters and bytes that are not UTF-8
// shown as '?', so that the message is always text.
std::string shown(std::string_view token) {
  std::string text;
  std::size_t at = 0;
  for (int characters = 0; characters < 40 && at < token.size(); ++characters) {
    char32_t c = 0;
    const int used = decodeUtf8(token.data() + at, token.size() - at, c);
    if (used == 0 || c < 32 || c == 127) {
      text.push_back('?');
      at += used == 0 ? 1 : static_cast<std::size_t>(used);
    } else {
      text.append(token.substr(at, static_cast<std::size_t>(used)));
      at += static_cast<std::size_t>(used);
    }
  }
  return text;
}

std::vector<std::string_view> splitTokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && isBlank(text[at])) ++at;
    const std::size_t from = at;
    while (at < text.size() && !isBlank(text[at])) ++at;
    if (at > from) tokens.push_back(text.substr(from, at - from));
  }
  return tokens;
}

bool allBlank(std::string_view text) {
  for (char c : text)
    if (!isBlank(c)) return false;
  return true;
}

// A whole number, a minus sign allowed, within [low, high].
bool parseNumber(std::string_view token, std::int64_t low, std::int64_t high, std::int64_t& value) {
  std::size_t at = 0;
  bool negative = false;
  if (at < token.size() && token[at] == '-') {
    negative = true;
    ++at;
  }
  if (at == token.size() || token.size() - at > 12) return false;
  std::int64_t magnitude = 0;
  for (; at < token.size(); ++at) {
    if (token[at] < '0' || token[at] > '9') return false;
    magnitude = magnitude * 10 + (token[at] - '0');
  }
  value = negative ? -magnitude : magnitude;
  return value >= low && value <= high;
}

// UTF-8 text to code page 866 bytes of 32 or more.
bool toCp866(std::string_view utf8, std::string& bytes, std::string& why) {
  bytes.clear();
  std::size_t at = 0;
  while (at < utf8.size()) {
    char32_t c = 0;
    const int used = decodeUtf8(utf8.data() + at, utf8.size() - at, c);
    if (used == 0) {
      why = "the text is not valid UTF-8";
      return false;
    }
    const int byte = unicodeToCp866(c);
    if (byte < 32) {
      why = "the text holds a character that code page 866 cannot show";
      return false;
    }
    bytes.push_back(static_cast<char>(byte));
    at += static_cast<std::size_t>(used);
  }
  return true;
}

bool parseKey(std::string_view token, ScriptKey& key) {
  if (const PcKey* named = findPcKey(token); named != nullptr && named->scripted) {
    key = ScriptKey{named->press, named->modifierAlone};
    return true;
  }
  char32_t c = 0;
  const int used = decodeUtf8(token.data(), token.size(), c);
  if (used == 0 || static_cast<std::size_t>(used) != token.size()) return false;
  const int byte = unicodeToCp866(c);
  if (byte < 0 || !isTypedCharacter(static_cast<std::uint8_t>(byte))) return false;
  key = ScriptKey{{static_cast<std::uint8_t>(byte), 0}, false};
  return true;
}

void textKeys(const std::string& bytes, std::vector<ScriptKey>& keys) {
  for (char byte : bytes) {
    const auto code = static_cast<std::uint8_t>(byte);
    keys.push_back(ScriptKey{{code, code == ' ' ? pcKey::space.scanCode : std::uint8_t{0}}, false});
  }
}

constexpr NumberField numberFields[] = {
    {"snakeLength", Field::snakeLength, &GameState::snakeLength, 1, 200},
    {"growPending", Field::growPending, &GameState::growPending, 0, 1},
    {"extraGrowth", Field::extraGrowth, &GameState::extraGrowth, -1000000, 1000000},
    {"bananasVisible", Field::bananasVisible, &GameState::bananasVisible, 0, 1},
    {"ammo", Field::ammo, &GameState::ammo, 0, 9999999},
    {"clockTicked", Field::clockTicked, &GameState::clockTicked, 0, 1},
    {"statusColumn", Field::statusColumn, &GameState::statusColumn, 1, 40},
    {"messageAge", Field::messageAge, &GameState::messageAge, 0, 29},
    {"roll", Field::roll, &GameState::roll, 0, 199},
};

struct PutShape {
  const char* name;
  ListName list;
  int arguments;
  std::int64_t low[3], high[3];
  const char* what;
};

constexpr PutShape putShapes[] = {
    {"banana",
     ListName::banana,
     2,
     {1, 2, 0},
     {39, 22, 0},
     "a banana lies in columns 1 to 39, rows 2 to 22"},
    {"bomb",
     ListName::bomb,
     2,
     {1, 2, 0},
     {39, 22, 0},
     "a bomb lies in columns 1 to 39, rows 2 to 22"},
    {"bullet",
     ListName::bullet,
     3,
     {2, 1, 1},
     {38, 22, 4},
     "a bullet flies in columns 2 to 38, rows 1 to 22, with heading 1 to 4"},
    {"crate",
     ListName::crate,
     3,
     {2, 2, 1},
     {40, 22, 9},
     "a crate lies in columns 2 to 40, rows 2 to 22, with 1 to 9 rounds"},
    {"prize",
     ListName::prize,
     3,
     {1, 2, 1},
     {39, 22, 8},
     "a prize lies in columns 1 to 39, rows 2 to 22, of kind 1 to 8"},
    {"effect",
     ListName::effect,
     2,
     {0, -1000000, 0},
     {8, 1000000, 0},
     "an effect has kind 0 to 8 and seconds -1000000 to 1000000"},
};

// The name of a picture file, without its ".png": no folder, nothing a shell
// would have to quote.
bool isPictureName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '-' && c != '_' && c != '.') return false;
  }
  return true;
}

// What a line puts in the script's pools, gathered before the line is known
// to be well formed.
struct LineParts {
  std::vector<ScriptKey> keys;
  std::vector<std::int32_t> readings;
  std::string text;
};

// One line being read: its words, and what reading it has made of it.
struct LineReading {
  std::string_view text;  // the line without its comment
  std::vector<std::string_view> tokens;
  PngLines pngLines;
  ScriptLine& line;
  LineParts& parts;
  std::string& why;

  std::size_t arguments() const { return tokens.size() - 1; }
  bool fail(std::string message) {
    why = std::move(message);
    return false;
  }
  bool wantArguments(std::size_t count, const char* form) {
    return arguments() == count || fail(std::string("expected: ") + form);
  }
  // The quoted text of a line whose key words are the first wordsBefore:
  // everything between the first and the last quotation mark, as code page 866.
  bool quotedText(std::size_t wordsBefore, std::string& bytes) {
    const std::size_t open = text.find('"');
    const std::size_t close = text.rfind('"');
    if (open == std::string_view::npos || open == close)
      return fail("the text must stand between double quotation marks");
    if (splitTokens(text.substr(0, open)).size() != wordsBefore ||
        !allBlank(text.substr(close + 1)))
      return fail("nothing may stand beside the quoted text");
    return toCp866(text.substr(open + 1, close - open - 1), bytes, why);
  }
};

struct CommandShape;
using ReadLine = bool (*)(const CommandShape& shape, LineReading& reading);

// A command of the script: its word, what it becomes, how its arguments are
// read, and for those that take one number or none, its form and range.
struct CommandShape {
  const char* name;
  Command command;
  ReadLine read;
  const char* form = "";
  std::int64_t low = 0, high = 0;
};

bool readClock(const CommandShape& shape, LineReading& r) {
  if (!r.wantArguments(1, shape.form)) return false;
  return parseReadingText(r.tokens[1], r.line.value) ||
         r.fail("the clock is written HH:MM:SS.CC, hours 00 to 23");
}

bool readClocks(const CommandShape&, LineReading& r) {
  if (r.arguments() == 0 || r.arguments() > clocksRoom)
    return r.fail("expected: clocks HH:MM:SS.CC ... (1 to 1000 readings)");
  for (std::size_t i = 1; i < r.tokens.size(); ++i) {
    std::int32_t reading = 0;
    if (!parseReadingText(r.tokens[i], reading))
      return r.fail("the clock is written HH:MM:SS.CC, hours 00 to 23");
    r.parts.readings.push_back(reading);
  }
  return true;
}

bool readValue(const CommandShape& shape, LineReading& r) {
  if (!r.wantArguments(1, shape.form)) return false;
  std::int64_t value = 0;
  if (!parseNumber(r.tokens[1], shape.low, shape.high, value))
    return r.fail(std::string("expected: ") + shape.form);
  r.line.value = static_cast<std::int32_t>(value);
  return true;
}

bool readBare(const CommandShape& shape, LineReading& r) {
  return r.wantArguments(0, shape.form);
}

bool readKeys(LineReading& r) {
  for (std::size_t i = 1; i < r.tokens.size(); ++i) {
    ScriptKey key;
    if (!parseKey(r.tokens[i], key)) return r.fail("unknown key '" + shown(r.tokens[i]) + "'");
    r.parts.keys.push_back(key);
  }
  return true;
}

bool readStart(const CommandShape&, LineReading& r) {
  if (r.arguments() > 1) return r.fail("expected: start, or start KEY");
  return readKeys(r);
}

bool readPress(const CommandShape&, LineReading& r) {
  if (r.arguments() == 0) return r.fail("expected: press KEY ...");
  return readKeys(r);
}

bool readType(const CommandShape&, LineReading& r) {
  std::string bytes;
  if (!r.quotedText(1, bytes)) return false;
  textKeys(bytes, r.parts.keys);
  return true;
}

bool readAnswer(const CommandShape& shape, LineReading& r) {
  if (!readType(shape, r)) return false;
  r.parts.keys.push_back(ScriptKey{pcKey::enter, false});  // an answer ends with Enter
  return true;
}

bool readPng(const CommandShape& shape, LineReading& r) {
  if (r.pngLines == PngLines::refused)
    return r.fail("a png line needs a folder for the pictures: --png-dir DIR");
  if (r.pngLines == PngLines::playback)
    return r.fail("png lines are not played: --play has no folder for the pictures");
  if (!r.wantArguments(1, shape.form)) return false;
  if (!isPictureName(r.tokens[1]))
    return r.fail("a picture's NAME is 1 to 64 letters, digits, '-', '_' and '.'");
  r.parts.text = std::string(r.tokens[1]);
  return true;
}

// Not inlined: a name compared in place is cut by the compiler into pieces of
// machine code, and a package's spelling check takes "ment" of "segment" for
// a misspelt word.
[[gnu::noinline]] bool sameName(std::string_view a, std::string_view b) {
  return a == b;
}

bool readSet(const CommandShape&, LineReading& r) {
  if (r.arguments() == 0) return r.fail("expected: set FIELD VALUE");
  const std::string_view name = r.tokens[1];
  ScriptLine& line = r.line;
  if (sameName(name, "lastClockText")) {
    line.field = Field::lastClockText;
    if (!r.quotedText(2, r.parts.text)) return false;
    return r.parts.text.size() <= 255 || r.fail("lastClockText holds at most 255 characters");
  }
  if (sameName(name, "segment")) {
    line.field = Field::segment;
    if (!r.wantArguments(4, "set segment I X Y")) return false;
    std::int64_t i = 0, x = 0, y = 0;
    if (!parseNumber(r.tokens[2], 1, 200, i) || !parseNumber(r.tokens[3], 2, 39, x) ||
        !parseNumber(r.tokens[4], 1, 22, y))
      return r.fail("a segment is 1 to 200 and lies in columns 2 to 39, rows 1 to 22");
    line.numbers[0] = static_cast<std::int32_t>(i);
    line.numbers[1] = static_cast<std::int32_t>(x);
    line.numbers[2] = static_cast<std::int32_t>(y);
    return true;
  }
  if (sameName(name, "direction")) {
    line.field = Field::direction;
    if (!r.wantArguments(2, "set direction up|down|left|right")) return false;
    const char* names[4] = {"up", "down", "left", "right"};
    for (int i = 0; i < 4; ++i) {
      if (r.tokens[2] != names[i]) continue;
      line.numbers[0] = i + 1;
      return true;
    }
    return r.fail("a direction is up, down, left or right");
  }
  for (const NumberField& range : numberFields) {
    if (name != range.name) continue;
    line.field = range.field;
    if (!r.wantArguments(2, "set FIELD VALUE")) return false;
    std::int64_t value = 0;
    if (!parseNumber(r.tokens[2], range.low, range.high, value))
      return r.fail(std::string(range.name) + " is a whole number from " +
                    std::to_string(range.low) + " to " + std::to_string(range.high));
    line.numbers[0] = static_cast<std::int32_t>(value);
    return true;
  }
  return r.fail("unknown field '" + shown(name) + "'");
}

bool readPut(const CommandShape&, LineReading& r) {
  if (r.arguments() == 0) return r.fail("expected: put banana|bomb|bullet|crate|prize|effect ...");
  for (const PutShape& shape : putShapes) {
    if (r.tokens[1] != shape.name) continue;
    r.line.list = shape.list;
    if (r.arguments() != static_cast<std::size_t>(shape.arguments) + 1)
      return r.fail(std::string("expected ") + std::to_string(shape.arguments) +
                    " numbers after put " + shape.name);
    for (int i = 0; i < shape.arguments; ++i) {
      std::int64_t value = 0;
      if (!parseNumber(r.tokens[2 + i], shape.low[i], shape.high[i], value))
        return r.fail(shape.what);
      r.line.numbers[i] = static_cast<std::int32_t>(value);
    }
    return true;
  }
  return r.fail("unknown list '" + shown(r.tokens[1]) + "'");
}

constexpr CommandShape commandShapes[] = {
    {"clock", Command::clock, readClock, "clock HH:MM:SS.CC"},
    {"clocks", Command::clocks, readClocks},
    {"pace", Command::pace, readValue, "pace N (0 to 100000)", 0, 100000},
    {"seed", Command::seed, readValue, "seed N (0 to 16777215)", 0, 16777215},
    {"start", Command::start, readStart},
    {"press", Command::press, readPress},
    {"type", Command::type, readType},
    {"frames", Command::frames, readValue, "frames N (1 to 1000000)", 1, 1000000},
    {"answer", Command::answer, readAnswer},
    {"screen", Command::screen, readBare, "screen"},
    {"colours", Command::colours, readBare, "colours"},
    {"state", Command::state, readBare, "state"},
    {"png", Command::png, readPng, "png NAME"},
    {"set", Command::set, readSet},
    {"put", Command::put, readPut},
};

// The line without its comment: a # begins one unless it stands between the
// first and the last quotation mark.
std::string_view withoutComment(std::string_view raw) {
  const std::size_t firstQuote = raw.find('"');
  const std::size_t lastQuote = raw.rfind('"');
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '#') continue;
    if (firstQuote != std::string_view::npos && i > firstQuote && i < lastQuote) continue;
    return raw.substr(0, i);
  }
  return raw;
}

// Checks one line; on success fills line and parts and returns true, else sets why.
bool parseLine(std::string_view raw, PngLines pngLines, ScriptLine& line, LineParts& parts,
               bool& empty, std::string& why) {
  LineReading reading{withoutComment(raw), {}, pngLines, line, parts, why};
  reading.tokens = splitTokens(reading.text);
  empty = reading.tokens.empty();
  if (empty) return true;
  for (const CommandShape& shape : commandShapes) {
    if (reading.tokens[0] != shape.name) continue;
    line.command = shape.command;
    return shape.read(shape, reading);
  }
  return reading.fail("unknown command '" + shown(reading.tokens[0]) + "'");
}

}  // namespace

const NumberField* numberFieldOf(Field field) {
  for (const NumberField& number : numberFields)
    if (number.field == field) return &number;
  return nullptr;
}

std::string Script::textOf(const ScriptLine& line) const {
  const auto from = texts.begin() + static_cast<std::ptrdiff_t>(line.first);
  return std::string(from, from + static_cast<std::ptrdiff_t>(line.count));
}

namespace {

// Takes a script's bytes as they come and checks each line as it ends, so
// that only the line being read is held as text.
class ScriptReader {
 public:
  ScriptReader(Script& script, PngLines pngLines) : script_(script), pngLines_(pngLines) {
    script_ = Script{};
  }

  // The next bytes of the script; false, with error set, at the first
  // malformed line or at the byte that goes past a limit.
  bool take(std::string_view bytes) {
    if (bytes.size() > scriptByteLimit - taken_) {
      // What fits is read first: a malformed line before the limit is what is wrong.
      if (!takeLines(bytes.substr(0, scriptByteLimit - taken_))) return false;
      return fail("the script goes on past " + std::to_string(scriptByteLimit) +
                  " bytes, the most it may hold");
    }
    taken_ += bytes.size();
    return takeLines(bytes);
  }

  // The end of the script: its last line, when no newline ends it.
  bool finish() { return line_.empty() || endLine(); }

  const std::string& error() const { return error_; }

 private:
  bool takeLines(std::string_view bytes) {
    while (!bytes.empty()) {
      const std::size_t end = bytes.find('\n');
      const std::string_view part = bytes.substr(0, end);
      // One byte more may come: the carriage return of a line that ends in CR LF.
      if (part.size() > lineByteLimit + 1 - line_.size()) return failLongLine();
      line_.append(part);
      if (end == std::string_view::npos) break;
      if (!endLine()) return false;
      bytes.remove_prefix(end + 1);
    }
    return true;
  }

  bool endLine() {
    const bool carriageReturn = !line_.empty() && line_.back() == '\r';
    if (line_.size() - (carriageReturn ? 1 : 0) > lineByteLimit) return failLongLine();
    ++number_;
    std::string_view raw = line_;
    // A byte order mark that an editor put before the first line is no part of it.
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (number_ == 1 && raw.substr(0, byteOrderMark.size()) == byteOrderMark)
      raw.remove_prefix(byteOrderMark.size());
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    ScriptLine line;
    line.number = number_;
    parts_.keys.clear();
    parts_.readings.clear();
    parts_.text.clear();
    bool empty = false;
    std::string why;
    if (!parseLine(raw, pngLines_, line, parts_, empty, why)) {
      --number_;
      return fail(why);
    }
    line_.clear();
    if (empty) return true;
    if (!parts_.keys.empty()) {
      line.first = static_cast<std::uint32_t>(script_.keys.size());
      line.count = static_cast<std::uint32_t>(parts_.keys.size());
      script_.keys.insert(script_.keys.end(), parts_.keys.begin(), parts_.keys.end());
    } else if (!parts_.readings.empty()) {
      line.first = static_cast<std::uint32_t>(script_.readings.size());
      line.count = static_cast<std::uint32_t>(parts_.readings.size());
      script_.readings.insert(script_.readings.end(), parts_.readings.begin(),
                              parts_.readings.end());
    } else if (!parts_.text.empty()) {
      line.first = static_cast<std::uint32_t>(script_.texts.size());
      line.count = static_cast<std::uint32_t>(parts_.text.size());
      script_.texts.insert(script_.texts.end(), parts_.text.begin(), parts_.text.end());
    }
    script_.lines.push_back(line);
    return true;
  }

  bool failLongLine() {
    return fail("the line goes on past " + std::to_string(lineByteLimit) +
                " bytes, the most a line may hold");
  }

  // The error names the line being read: the one after those already taken.
  bool fail(const std::string& why) {
    error_ = "line " + std::to_string(number_ + 1) + ": " + why;
    script_ = Script{};
    return false;
  }

  Script& script_;
  PngLines pngLines_;
  std::size_t taken_ = 0;  // bytes of the script so far
  int number_ = 0;         // lines ended so far
  std::string line_;       // the line being read
  LineParts parts_;
  std::string error_;
};

}  // namespace

bool parseScript(std::string_view text, Script& script, std::string& error, PngLines pngLines) {
  ScriptReader reader(script, pngLines);
  if (reader.take(text) && reader.finish()) return true;
  error = reader.error();
  return false;
}

bool loadScript(const char* program, const char* path, Script& script, std::string& error,
                PngLines pngLines) {
  const bool standardInput = path == nullptr || std::strcmp(path, "-") == 0;
  auto cannotRead = [&](int errorNumber) {
    error = std::string(program) + ": cannot read " +
            (standardInput ? std::string("the script from standard input")
                           : printable(path) + ": " + std::strerror(errorNumber));
    script = Script{};
    return false;
  };
  std::FILE* file = standardInput ? stdin : std::fopen(path, "rb");
  if (file == nullptr) return cannotRead(errno);
  ScriptReader reader(script, pngLines);
  char buffer[65536];
  bool read = true;
  std::size_t got = 0;
  while (read && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    read = reader.take(std::string_view(buffer, got));
  const int readError = errno;
  const bool failed = read && std::ferror(file);
  if (file != stdin) std::fclose(file);
  if (failed) return cannotRead(readError);
  if (read && reader.finish()) return true;
  error = reader.error();
  return false;
}

}  // namespace snake40::replay
