// scripted_device.cpp -- the replay's clock and keys, and the lines that set the game state
#include "script/scripted_device.h"

#include <cerrno>
#include <cstring>

#include "game/game.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace snake40::replay {

// Plays a script to the game by answering the calls the game makes for time, waits and keys. The
// start pause, the frame poll and the key wait each call readLines, which moves next_ through the
// script, hands state and clock lines to obey, and stops at a line that meets the need. The start
// pause has to come first, as collectKeys does nothing until a start line was read. A run ends by
// throwing RunEnded, with 0 when the script runs out and 2 on an error; finish then takes the
// lines left after the program's own end. Clock readings are used up one a call, and the last one
// stays as the current time.
TimeOfDay ScriptedDevice::timeOfDay() {
  // A reading a clocks line gave: the clock then stands there and goes on from it.
  if (readingsTaken_ < readingsCount_)
    clockHundredths_ = script_.readings[readingsFirst_ + readingsTaken_++];
  return timeOfDayAt(clockHundredths_);
}

bool ScriptedDevice::wait(WaitKind kind, int durationMs, const Picture&, KeyQueue& queue) {
  switch (kind) {
    case WaitKind::startPause:
      readLines(Need::start, queue);
      // A pause no key ended runs its whole length on the clock.
      if (!startKeyWentDown_) clockHundredths_ = clockAfter(clockHundredths_, durationMs / 10);
      return startKeyWentDown_;
    case WaitKind::framePause:
      // The pace is 0 until a pace line sets it, and the clock then stands still between frames.
      clockHundredths_ = clockAfter(clockHundredths_, paceHundredths_);
      return false;
    case WaitKind::flashFill:
      // The game is over: the frames still asked for are not run.
      if (inGame_) {
        print(("over " + std::to_string(frameOfGame_) + "\n").c_str());
        // Further flash waits of the same game over find this cleared and print nothing more.
        inGame_ = false;
        framesLeft_ = 0;
      }
      return false;
    case WaitKind::keyWait:
      while (pending_.empty()) readLines(Need::keys, queue);
      // One press is handed over per wait; the others stay in pending_ for the next waits, or for
      // collectKeys once play resumes.
      pushKey(queue, pending_.front());
      pending_.pop_front();
      return true;
  }
  return false;
}

void ScriptedDevice::collectKeys(KeyQueue& queue) {
  if (!started_) return;  // the start pause is about to begin
  if (!inGame_) {
    // The count of the last game is kept until here, so a zero means no frame has run yet and the
    // first game goes unannounced.
    if (frameOfGame_ != 0) print("new game\n");
    inGame_ = true;
    frameOfGame_ = 0;
  }
  // Presses of the answer's line still unused arrive just after its Enter.
  while (!pending_.empty()) {
    pushKey(queue, pending_.front());
    pending_.pop_front();
  }
  // After "frames 3" this poll and the next two run without reading; the fourth reads on from the
  // script.
  if (framesLeft_ == 0) readLines(Need::frames, queue);
  --framesLeft_;
  ++frameOfGame_;
}

// The cursor moves past a line before acting on it, so no line is taken twice, even when acting on
// it throws. Lines that do not meet the need take effect at once and reading goes on.
void ScriptedDevice::readLines(Need need, KeyQueue& queue) {
  while (next_ < script_.lines.size()) {
    const ScriptLine& line = script_.lines[next_++];
    switch (line.command) {
      case Command::start:
        if (started_) refuse(line, "the start pause has already run");
        started_ = true;
        // A modifier pressed alone counts here as well: it ends the pause, and wait then leaves
        // the clock where it is.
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
          // While the question waits, presses are held back so that wait can give them out singly;
          // at other times they go straight into the game's queue.
          if (need == Need::keys)
            pending_.push_back(key.press);
          else
            pushKey(queue, key.press);
        }
        // A line of modifiers alone leaves nothing pending, so the next line is read.
        if (need == Need::keys && !pending_.empty()) return;
        break;
      default:
        obey(line);
        break;
    }
  }
  // The script has run out: the program is abandoned where it stands.
  if (watcher_ != nullptr) watcher_->ranOut();
  throw RunEnded{0};
}

// Carries out the lines that act at once and give the program no key or frame. The commands
// readLines deals with itself fall to the default and do nothing.
void ScriptedDevice::obey(const ScriptLine& line) {
  GameState& state = gameState();
  switch (line.command) {
    case Command::clock:
      clockHundredths_ = line.value;
      readingsCount_ = 0;  // the readings not taken yet are dropped
      break;
    case Command::clocks:
      // Only the place in the script's pool is kept, so the script must outlive the device.
      // Readings left from an earlier clocks line are forgotten.
      readingsFirst_ = line.first;
      readingsCount_ = line.count;
      readingsTaken_ = 0;
      break;
    case Command::pace:
      paceHundredths_ = line.value;
      break;
    case Command::seed:
      // The cast keeps the bit pattern: a value of -1 becomes 4294967295.
      randomSource().randomState = static_cast<std::uint32_t>(line.value);
      break;
    case Command::screen:
    case Command::colours:
    case Command::state:
    case Command::png:
      if (watcher_ != nullptr) watcher_->dump(script_, line);
      break;
    case Command::set: {
      const std::int32_t value = line.numbers[0];
      switch (line.field) {
        case Field::direction:
          state.direction = static_cast<Direction>(value);
          break;
        case Field::segment:
          // The first number picks the segment, 1 being the head; the other two fill it.
          segment(state, line.numbers[0]) = Segment{line.numbers[1], line.numbers[2]};
          break;
        case Field::lastClockText: {
          const std::string text = script_.textOf(line);
          // The length marks where the text ends; bytes past it keep what they held.
          state.lastClockText.length = static_cast<std::int32_t>(text.size());
          text.copy(state.lastClockText.bytes, text.size());
          break;
        }
        default:
          // numberFieldOf gives null for the three fields handled above, so a new field that is
          // not a single whole number needs its own case here.
          state.*(numberFieldOf(line.field)->member) = value;
          break;
      }
      break;
    }
    case Command::put: {
      const std::int32_t* n = line.numbers;
      auto add = [&](auto& list, const auto& record, const char* name) {
        // append drops a record silently when the list is full, so the check comes first and stops
        // the run with the line's number.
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

// Never returns, so callers go on as if the line were valid. The message stays in error_ for
// whoever catches RunEnded.
void ScriptedDevice::refuse(const ScriptLine& line, const std::string& why) {
  error_ = "line " + std::to_string(line.number) + ": " + why;
  throw RunEnded{2};
}

void ScriptedDevice::print(const char* text) {
  if (out_ == nullptr) return;
  std::fputs(text, out_);
  // The stream's error flag stays set, so a write that failed earlier is noticed here too.
  if (!std::ferror(out_)) return;
  error_ = std::string("cannot write standard output: ") +
           (errno != 0 ? std::strerror(errno) : "write error");
  outputFailed_ = true;
  throw RunEnded{2};
}

void ScriptedDevice::finish() {
  print("end\n");
  while (next_ < script_.lines.size()) {
    const ScriptLine& line = script_.lines[next_++];
    const Command command = line.command;
    // Dump lines only show the final state; anything else would need a program still running.
    if (command != Command::screen && command != Command::colours && command != Command::state &&
        command != Command::png)
      refuse(line, "the program has ended: only screen, colours, state and png can follow");
    obey(line);
  }
}

}  // namespace snake40::replay
