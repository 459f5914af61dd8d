// replay_dumps.cpp -- the replay's dumps of screen, colours, state and pictures
#include "replay/replay_dumps.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "devices/common/picture_scaler.h"
#include "game/game.h"
#include "platform/cp866.h"
#include "platform/printable.h"
#include "platform/random.h"
#include "png/png_file.h"
#include "screen/text_screen.h"

namespace snake40::replay {

namespace {

// Prints what a script's dump lines ask for: the text cells, their colours or the game state on
// out_, or the picture as a PNG file. dump picks the printer by the line's command; after text it
// calls checkPrinted, while writePicture reports its own failure. Both store a message in error_
// and then throw RunEnded to stop the run. CP866 bytes are turned into UTF-8 one at a time, and
// the lists of the state are read from index 1.
void putUtf8(std::FILE* out, std::uint8_t byte) {
  char bytes[4];
  std::fwrite(bytes, 1, static_cast<std::size_t>(encodeUtf8(cp866ToUnicode(byte), bytes)), out);
}

// Direction::none gives an empty name, so the state line is then just the word direction and a
// space.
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

// Items run from 1 to count, and print writes one without its leading space; an empty list leaves
// the name alone on its line.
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

void ReplayDumps::dump(const Script& script, const ScriptLine& line) {
  switch (line.command) {
    case Command::screen:
      printScreen();
      break;
    case Command::colours:
      printColours();
      break;
    case Command::state:
      printState();
      break;
    case Command::png:
      writePicture(script.textOf(line));
      return;
    default:
      return;
  }
  checkPrinted();
}

// The stream's error flag stays set, so one look after the whole dump also catches a write that
// failed midway.
void ReplayDumps::checkPrinted() {
  if (!std::ferror(out_)) return;
  error_ = std::string("snake40-replay: cannot write standard output: ") +
           (errno != 0 ? std::strerror(errno) : "write error");
  throw RunEnded{2};
}

// The screen as the window shows it at 960x720: the 320x200 picture at 4:3,
// in the EGA palette. The caret, which blinks, is not in it.
void ReplayDumps::writePicture(const std::string& name) {
  constexpr int width = 960, height = 720;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  // The pixels are drawn from the cells first, since scalePicture reads picture.pixels.
  drawPixels();
  scalePicture(textScreen().picture.pixels, width, height, rgb.data());
  std::string why;
  if (!writePng(pngDir_ + "/" + name + ".png", rgb.data(), width, height, why)) {
    error_ = "snake40-replay: " + printable(why);  // the folder is the user's text
    throw RunEnded{2};
  }
}

void ReplayDumps::printScreen() const {
  const Picture& picture = textScreen().picture;
  for (const auto& row : picture.cells) {
    // The bars mark both ends of the row, so that blanks at its end can be seen.
    std::fputc('|', out_);
    for (const Cell& cell : row) putUtf8(out_, cell.character);
    std::fputs("|\n", out_);
  }
}

// One hex digit a cell, from the low four bits of its colour: 13 prints d. A cell holding byte 0
// or a space prints a dot, which keeps it apart from a character in colour 0.
void ReplayDumps::printColours() const {
  static constexpr char hex[] = "0123456789abcdef";
  const Picture& picture = textScreen().picture;
  for (const auto& row : picture.cells) {
    std::fputc('|', out_);
    for (const Cell& cell : row)
      std::fputc(cell.character == 0 || cell.character == ' ' ? '.' : hex[cell.colour & 15], out_);
    std::fputs("|\n", out_);
  }
}

void ReplayDumps::printState() const {
  const GameState& s = gameState();
  std::FILE* out = out_;
  std::fprintf(out, "direction %s\n", directionName(s.direction));
  std::fprintf(out, "snakeLength %d\n", s.snakeLength);
  std::fprintf(out, "growPending %d\n", s.growPending);
  std::fprintf(out, "extraGrowth %d\n", s.extraGrowth);
  std::fputs("segments", out);
  // segmentRoom bounds the loop: a longer snakeLength is still printed as it is above, but nothing
  // past the room is read.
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
  std::fputs("lastClockText \"", out);
  // Goes by the stored length and through putUtf8, so the CP866 text comes out as UTF-8, as the
  // screen does.
  for (int i = 0; i < s.lastClockText.length; ++i)
    putUtf8(out, static_cast<std::uint8_t>(s.lastClockText.bytes[i]));
  std::fputs("\"\n", out);
  std::fprintf(out, "clockTicked %d\n", s.clockTicked);
  std::fprintf(out, "roll %d\n", s.roll);
  std::fprintf(out, "statusColumn %d\n", s.statusColumn);
  std::fprintf(out, "messageAge %d\n", s.messageAge);
  std::fprintf(out, "randomState %u\n", static_cast<unsigned>(randomSource().randomState));
}

}  // namespace snake40::replay
