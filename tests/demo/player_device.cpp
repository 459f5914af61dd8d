// player_device.cpp -- the player's waits traced, and a run cut short as a signal cuts it
#include "demo/player_device.h"

#include "game/game.h"
#include "platform/random.h"
#include "screen/text_screen.h"

namespace snake40::demo {

namespace {

// The hash so far comes in as an argument, so several pieces of memory can be chained into one
// value. A size of 0 returns it unchanged.
std::uint64_t hashBytes(const void* data, std::size_t size, std::uint64_t hash) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ULL;
  return hash;
}

constexpr std::uint64_t hashStart = 0xCBF29CE484222325ULL;

}  // namespace

const Font& consoleFont() {
  static const Font loaded = loadConsoleFont(defaultFontPath);
  return loaded;
}

Shown shownNow(WaitKind kind) {
  Shown shown;
  shown.kind = kind;
  const Picture& picture = textScreen().picture;
  shown.picture = hashBytes(picture.cells, sizeof picture.cells, hashStart);
  const GameState& state = gameState();
  shown.state = hashBytes(&state, sizeof state, hashStart);
  const std::uint32_t random = randomSource().randomState;
  // Continues from the game state's hash, so two waits with equal game states but different random
  // states still differ.
  shown.state = hashBytes(&random, sizeof random, shown.state);
  return shown;
}

PlayerDevice::PlayerDevice(unsigned seed, const player::Habits& habits, Cut cut)
    : SeededPlayingDevice(habits, seed), cut_(cut) {}

bool PlayerDevice::wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) {
  const player::SeamTracker& seam = player().seam();
  // Traced before a cut can throw, so the frame pause a run ends in is still the trace's last
  // entry.
  if (kind != WaitKind::keyWait) trace_.push_back(shownNow(kind));
  // The + 1 makes this wait's own number, counted from 1: a cut at 1 ends the run in its first
  // frame pause. A cut of -1 never matches.
  if (kind == WaitKind::framePause && seam.frames() + 1 == cut_.framePause) throw RunEnded{130};
  if (kind == WaitKind::keyWait && seam.keyWaits() + 1 == cut_.keyWait) throw RunEnded{129};
  return SeededPlayingDevice::wait(kind, durationMs, picture, queue);
}

}  // namespace snake40::demo
