// scripted_device.cpp -- the replay's clock, keys and dumps of screen, colours and state
#include "replay/scripted_device.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "game/game.h"
#include "platform/clock.h"
#include "platform/cp866.h"
#include "devices/common/picture_scaler.h"
#include "platform/printable.h"
#include "platform/random.h"
#include "png/png_file.h"
#include "screen/text_screen.h"

namespace snake40::replay {

namespace {

// Sends exactly as many bytes as encodeUtf8 reports, so the buffer needs no terminator. A CP866
// letter outside ASCII takes several bytes but still prints as one character, which keeps screen
// rows aligned.
void putUtf8(std::FILE* out, std::uint8_t byte) {
  char bytes[4];
  std::fwrite(bytes, 1, static_cast<std::size_t>(encodeUtf8(cp866ToUnicode(byte), bytes)), out);
}

// Direction::none, like a value outside the enumeration, gives an empty name, so the state dump
// then shows "direction " with nothing after it.
const char* directionName(Direction direction) {
  switch (direction) {
    case Direction::up:
      return "up";
    case Direction::down:
      return "down";
    case Direction::left:
      return "left";
    case Direction::right:
      return "right";
    case Direction::none:
      break;
  }
  return "";
}

// The game's lists count from 1 to count inclusive, hence the loop bounds. An empty list still
// prints its name on a line of its own, so the dump has the same lines whatever the game holds.
template <typename List, typename Print>
void printList(std::FILE* out, const char* name, const List& list, Print print) {
  std::fputs(name, out);
  for (int k = 1; k <= list.count; ++k) {
    std::fputc(' ', out);
    print(at(list, k));
  }
  std::fputc('\n', out);
}

}  // namespace

// Takes one reading per call. With three readings waiting, three calls use them in turn; a fourth
// returns the third again, plus whatever the waits have added since.
TimeOfDay ScriptedDevice::timeOfDay() {
  // A reading a clocks line gave: the clock then stands there and goes on from it.
  if (readingsTaken_ < readingsCount_)
    clockHundredths_ = script_.readings[readingsFirst_ + readingsTaken_++];
  return timeOfDayAt(clockHundredths_);
}

// No real time passes here: a wait only moves the script's clock or reads on in the script. The
// result is true when a key ended the wait, and the picture is not looked at.
bool ScriptedDevice::wait(WaitKind kind, int durationMs, const Picture&, KeyQueue& queue) {
  switch (kind) {
    case WaitKind::startPause:
      // Comes back only by way of a start line, which settles startKeyWentDown_; a script without
      // one ends the run inside this call.
      readLines(Need::start, queue);
      // A pause no key ended runs its whole length on the clock.
      if (!startKeyWentDown_) clockHundredths_ = clockAfter(clockHundredths_, durationMs / 10);
      return startKeyWentDown_;
    case WaitKind::framePause:
      // The length comes from the script's pace, not from durationMs, so a script decides how fast
      // the game's clock runs against its frames.
      clockHundredths_ = clockAfter(clockHundredths_, paceHundredths_);
      return false;
    // One game over may bring several fills; only the first finds the stage still playing, so
    // "over" is printed once per game. If a script asked for 50 frames and the game ended in the
    // 12th, the 38 left are dropped here and the next game reads a fresh frames line.
    case WaitKind::flashFill:
      // The game is over: the frames still asked for are not run.
      if (stage_ == Stage::playing) {
        std::fprintf(out_, "over %lld\n", static_cast<long long>(frameOfGame_));
        checkPrinted();
        stage_ = Stage::flashing;
        framesLeft_ = 0;
      }
      return false;
    case WaitKind::keyWait:
      // Hands over one press per call. An answer of several keys is read once and then serves the
      // following waits from pending_; the loop repeats because a line may leave pending_ empty.
      stage_ = Stage::asking;
      while (pending_.empty()) readLines(Need::keys, queue);
      pushKey(queue, pending_.front());
      pending_.pop_front();
      return true;
  }
  return false;
}

// Counts the game's frames: past the start, each call uses up one of framesLeft_. After "frames 3"
// is read, that call and the next two run without reading, and the fourth goes back to the script.
void ScriptedDevice::collectKeys(KeyQueue& queue) {
  if (stage_ == Stage::beforeStart) return;  // the start pause is about to begin
  // Reached from the question or the flash, this call means another game has begun. The first game
  // prints no "new game", since its start line sets the stage to playing directly.
  if (stage_ == Stage::asking || stage_ == Stage::flashing) {
    std::fputs("new game\n", out_);
    checkPrinted();
    stage_ = Stage::playing;
    frameOfGame_ = 0;
  }
  // Presses of the answer's line still unused arrive just after its Enter.
  while (!pending_.empty()) {
    pushKey(queue, pending_.front());
    pending_.pop_front();
  }
  if (framesLeft_ == 0) readLines(Need::frames, queue);
  --framesLeft_;
  // Counted as the frame begins, so the number after "over" includes the frame in which the game
  // ended.
  ++frameOfGame_;
}

// Obeys lines until one meets the need, then returns with the rest unread. next_ moves on before a
// line is carried out, so no line runs twice, even when it ends the run by an exception.
void ScriptedDevice::readLines(Need need, KeyQueue& queue) {
  while (next_ < script_.lines.size()) {
    const ScriptLine& line = script_.lines[next_++];
    switch (line.command) {
      case Command::start:
        if (stage_ != Stage::beforeStart) refuse(line, "the start pause has already run");
        stage_ = Stage::playing;
        // A modifier alone still ends the start pause, but puts nothing in the queue.
        startKeyWentDown_ = line.count != 0;
        if (startKeyWentDown_ && !script_.keys[line.first].modifierOnly)
          pushKey(queue, script_.keys[line.first].press);
        return;
      case Command::frames:
        if (need == Need::start) refuse(line, "frames cannot run before start");
        if (need == Need::keys) refuse(line, "frames cannot run while the question waits");
        framesLeft_ = line.value;
        return;
      case Command::answer:
        if (need != Need::keys) refuse(line, "no question waits for an answer");
        for (std::uint32_t i = 0; i < line.count; ++i)
          pending_.push_back(script_.keys[line.first + i].press);
        return;
      case Command::press:
      case Command::type:
        for (std::uint32_t i = 0; i < line.count; ++i) {
          const ScriptKey& key = script_.keys[line.first + i];
          if (key.modifierOnly) continue;  // a modifier alone puts nothing in the queue
          // At the question, presses wait in pending_ to be given out one at a time. Otherwise
          // they go straight into the queue and reading continues, so presses written before a
          // frames line are there for the first of its frames.
          if (need == Need::keys)
            pending_.push_back(key.press);
          else
            pushKey(queue, key.press);
        }
        // A line of modifiers alone leaves nothing pending, and reading goes on to the next line.
        if (need == Need::keys && !pending_.empty()) return;
        break;
      default:
        obey(line);
        break;
    }
  }
  // The script has run out: the program is abandoned where it stands.
  throw RunEnded{0};
}

// Carries out the commands that take no game time, both during the run and after it from finish().
// Commands that steer the run are handled in readLines and fall through to the default here.
void ScriptedDevice::obey(const ScriptLine& line) {
  GameState& state = gameState();
  switch (line.command) {
    case Command::clock:
      clockHundredths_ = line.value;
      readingsCount_ = 0;  // the readings not taken yet are dropped
      break;
    // Only the range within script_.readings is kept, replacing any earlier one. The clock itself
    // does not move until timeOfDay() takes the first reading.
    case Command::clocks:
      readingsFirst_ = line.first;
      readingsCount_ = line.count;
      readingsTaken_ = 0;
      break;
    case Command::pace:
      paceHundredths_ = line.value;
      break;
    case Command::seed:
      randomSource().randomState = static_cast<std::uint32_t>(line.value);
      break;
    case Command::screen:
      printScreen();
      checkPrinted();
      break;
    case Command::colours:
      printColours();
      checkPrinted();
      break;
    case Command::state:
      printState();
      checkPrinted();
      break;
    case Command::png:
      writePicture(script_.textOf(line));
      break;
    case Command::set: {
      const std::int32_t value = line.numbers[0];
      switch (line.field) {
        case Field::direction:
          state.direction = static_cast<Direction>(value);
          break;
        case Field::segment:
          // The first number picks the segment, counted from 1 as in the state dump; the other two
          // are its contents.
          segment(state, line.numbers[0]) = Segment{line.numbers[1], line.numbers[2]};
          break;
        case Field::lastClockText: {
          const std::string text = script_.textOf(line);
          // The text is counted, not terminated: length alone tells printState how many bytes
          // belong to it.
          state.lastClockText.length = static_cast<std::int32_t>(text.size());
          text.copy(state.lastClockText.bytes, text.size());
          break;
        }
        default:
          // The remaining fields are plain numbers, reached through a pointer to member. The
          // lookup is dereferenced unchecked, so a field added without its own case above must
          // have an entry there.
          state.*(numberFieldOf(line.field)->member) = value;
          break;
      }
      break;
    }
    case Command::put: {
      const std::int32_t* n = line.numbers;
      // Generic because each list has its own record type. refuse() throws, so append never sees a
      // full list.
      auto add = [&](auto& list, const auto& record, const char* name) {
        if (isFull(list)) refuse(line, std::string("the ") + name + " list is full");
        append(list, record);
      };
      switch (line.list) {
        case ListName::banana:
          add(state.bananas, Banana{n[0], n[1]}, "banana");
          break;
        case ListName::bomb:
          add(state.bombs, Bomb{n[0], n[1]}, "bomb");
          break;
        case ListName::bullet:
          add(state.bullets, Bullet{n[0], n[1], n[2]}, "bullet");
          break;
        case ListName::crate:
          add(state.crates, AmmoCrate{n[0], n[1], n[2]}, "crate");
          break;
        case ListName::prize:
          add(state.prizes, Prize{n[0], n[1], n[2]}, "prize");
          break;
        case ListName::effect:
          add(state.effects, Effect{n[0], n[1]}, "effect");
          break;
      }
      break;
    }
    default:
      break;
  }
}

void ScriptedDevice::refuse(const ScriptLine& line, const std::string& why) {
  error_ = "line " + std::to_string(line.number) + ": " + why;
  throw RunEnded{2};
}

// The stream's error flag stays set once raised, so one check after a whole dump catches a failure
// anywhere in it. Output still buffered can fail later, which the caller's last flush has to find.
void ScriptedDevice::checkPrinted() {
  if (!std::ferror(out_)) return;
  error_ = std::string("snake40-replay: cannot write standard output: ") +
           (errno != 0 ? std::strerror(errno) : "write error");
  throw RunEnded{2};
}

// For use once the program has returned by itself. Lines left over may look at the final screen
// and state but not change them; anything else is refused.
void ScriptedDevice::finish() {
  std::fputs("end\n", out_);
  checkPrinted();
  while (next_ < script_.lines.size()) {
    const ScriptLine& line = script_.lines[next_++];
    const Command command = line.command;
    if (command != Command::screen && command != Command::colours && command != Command::state &&
        command != Command::png)
      refuse(line, "the program has ended: only screen, colours, state and png can follow");
    obey(line);
  }
}

// The screen as the window shows it at 960x720: the 320x200 picture at 4:3,
// in the EGA palette. The caret, which blinks, is not in it.
void ScriptedDevice::writePicture(const std::string& name) {
  constexpr int width = 960, height = 720;
  // Three bytes a pixel, 2,073,600 in all; the cast comes first so that the product is worked out
  // in size_t.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  scalePicture(textScreen().picture.pixels, width, height, rgb.data());
  std::string why;
  if (!writePng(pngDir_ + "/" + name + ".png", rgb.data(), width, height, why)) {
    error_ = "snake40-replay: " + printable(why);  // the folder is the user's text
    throw RunEnded{2};
  }
}

// The bars at both ends keep trailing blanks visible in the text.
void ScriptedDevice::printScreen() const {
  const Picture& picture = textScreen().picture;
  for (const auto& row : picture.cells) {
    std::fputc('|', out_);
    for (const Cell& cell : row) putUtf8(out_, cell.character);
    std::fputs("|\n", out_);
  }
}

// Only the low four bits of a colour are shown, as one hex digit: 0x1e prints "e". Empty cells
// print a dot, which no digit can be mistaken for.
void ScriptedDevice::printColours() const {
  static constexpr char hex[] = "0123456789abcdef";
  const Picture& picture = textScreen().picture;
  for (const auto& row : picture.cells) {
    std::fputc('|', out_);
    for (const Cell& cell : row)
      std::fputc(cell.character == 0 || cell.character == ' ' ? '.' : hex[cell.colour & 15], out_);
    std::fputs("|\n", out_);
  }
}

void ScriptedDevice::printState() const {
  const GameState& s = gameState();
  std::FILE* out = out_;
  std::fprintf(out, "direction %s\n", directionName(s.direction));
  std::fprintf(out, "snakeLength %d\n", s.snakeLength);
  std::fprintf(out, "growPending %d\n", s.growPending);
  std::fprintf(out, "extraGrowth %d\n", s.extraGrowth);
  // snakeLength is printed above as it stands, but the segments stop at segmentRoom, so a greater
  // length cannot read past the array.
  std::fputs("segments", out);
  for (int i = 1; i <= s.snakeLength && i <= segmentRoom; ++i)
    std::fprintf(out, " %d,%d", segment(s, i).segmentX, segment(s, i).segmentY);
  std::fputc('\n', out);
  printList(out, "bananas", s.bananas,
            [&](const Banana& b) { std::fprintf(out, "%d,%d", b.bananaX, b.bananaY); });
  std::fprintf(out, "bananasVisible %d\n", s.bananasVisible);
  printList(out, "bombs", s.bombs,
            [&](const Bomb& b) { std::fprintf(out, "%d,%d", b.bombX, b.bombY); });
  printList(out, "bullets", s.bullets, [&](const Bullet& b) {
    std::fprintf(out, "%d,%d,%d", b.bulletX, b.bulletY, b.bulletHeading);
  });
  printList(out, "crates", s.crates, [&](const AmmoCrate& c) {
    std::fprintf(out, "%d,%d,%d", c.crateX, c.crateY, c.crateRounds);
  });
  std::fprintf(out, "ammo %d\n", s.ammo);
  printList(out, "prizes", s.prizes, [&](const Prize& p) {
    std::fprintf(out, "%d,%d,%d", p.prizeX, p.prizeY, p.prizeKind);
  });
  printList(out, "effects", s.effects,
            [&](const Effect& e) { std::fprintf(out, "%d,%d", e.effectKind, e.effectSeconds); });
  // The quotes make an empty text, or spaces at its ends, visible.
  std::fputs("lastClockText \"", out);
  for (int i = 0; i < s.lastClockText.length; ++i)
    putUtf8(out, static_cast<std::uint8_t>(s.lastClockText.bytes[i]));
  std::fputs("\"\n", out);
  std::fprintf(out, "clockTicked %d\n", s.clockTicked);
  std::fprintf(out, "roll %d\n", s.roll);
  std::fprintf(out, "statusColumn %d\n", s.statusColumn);
  std::fprintf(out, "messageAge %d\n", s.messageAge);
  // Printed unsigned, matching the 32-bit value a seed line stores.
  std::fprintf(out, "randomState %u\n", static_cast<unsigned>(randomSource().randomState));
}

}  // namespace snake40::replay
