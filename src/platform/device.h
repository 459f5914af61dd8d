// device.h -- the seam between the game and the machine it runs on
//
// The game never talks to a terminal, a window or a script. It draws into the
// text screen's picture and asks the one attached device for the few things the
// hardware did: show the picture, wait while keys arrive, tell the time, beep.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace snake40 {

inline constexpr int screenColumns = 40;
inline constexpr int screenRows = 25;
inline constexpr int cellPixels = 8;
inline constexpr int pixelWidth = screenColumns * cellPixels;  // 320
inline constexpr int pixelHeight = screenRows * cellPixels;    // 200

// One key going down, as the PC keyboard buffer held it: the character code
// (0 for an extended key such as an arrow) and the scan code.
struct KeyPress {
  std::uint8_t character = 0;
  std::uint8_t scanCode = 0;
  friend constexpr bool operator==(KeyPress, KeyPress) = default;
};

// The type-ahead buffer: room for 15 presses like the BIOS buffer; a press that
// finds it full is dropped.
inline constexpr int keyQueueRoom = 15;
struct KeyQueue {
  KeyPress presses[keyQueueRoom] = {};
  int first = 0;
  int count = 0;
};

// Returns false (and stores nothing) when the queue is full.
bool pushKey(KeyQueue& queue, KeyPress press);
// Returns false when the queue is empty.
bool popKey(KeyQueue& queue, KeyPress& press);

// What each cell of the screen shows: the character drawn last, its colour, and
// the colour the cell's other pixels have (black, unless a flood fill painted
// them). Character 0 marks a cell that nothing has been printed into.
struct Cell {
  std::uint8_t character = 0;
  std::uint8_t colour = 0;
  std::uint8_t background = 0;
};

// The display memory: the pixels the window shows, the cells the terminal shows,
// and where the line editor's caret stands while the game waits for a key. The
// pixels are drawn from the cells only for a device that shows them (see
// showsPixels): one that shows only cells finds them behind the cells.
struct Picture {
  std::uint8_t pixels[pixelWidth * pixelHeight] = {};  // row by row, pixel (x, y) at y * 320 + x
  Cell cells[screenRows][screenColumns] = {};
  int caretRow = 1;     // 1 to 25
  int caretColumn = 1;  // 1 to 40
  bool caretVisible = false;
  std::uint8_t caretColour = 15;  // the colour the next typed character takes
  // Rises whenever a pixel or cell changes, so a device can skip an unchanged picture.
  std::uint64_t generation = 0;
  // Each rises whenever a cell (or pixel) of its row changes, so a device can
  // pass the rows it showed as they are without comparing them.
  std::uint32_t rowChanges[screenRows] = {};
};

// What a device showed last, so that an unchanged picture costs nothing.
struct ShownMark {
  std::uint64_t generation = ~std::uint64_t{0};
  bool caretVisible = false;
};

// True when the picture or its caret changed since the mark was last moved on;
// moves it on.
inline bool changedSinceShown(const Picture& picture, ShownMark& mark) {
  if (picture.generation == mark.generation && picture.caretVisible == mark.caretVisible)
    return false;
  mark = ShownMark{picture.generation, picture.caretVisible};
  return true;
}

// A reading of the time-of-day clock.
struct TimeOfDay {
  int hours = 0;       // 0 to 23
  int minutes = 0;     // 0 to 59
  int seconds = 0;     // 0 to 59
  int hundredths = 0;  // 0 to 99
};

// The four ways the game waits. Every wait shows the picture first.
enum class WaitKind {
  startPause,  // up to the duration, or until a key goes down (a modifier alone counts)
  framePause,  // the fixed pause of every frame; keys keep arriving
  flashFill,   // one fill of the game-over flash is shown
  keyWait,     // until the queue holds a press; the duration is not used
};

// The PC speaker's beep.
inline constexpr int beepHz = 750;
inline constexpr int beepMs = 100;

class Device {
 public:
  virtual ~Device() = default;

  // Called by every wait of the game: shows the picture (taking the deadline
  // before presenting, so showing never lengthens the wait), then waits as the
  // kind says while putting every key that goes down into the queue. Returns
  // true when the wait ended because a key went down.
  virtual bool wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) = 0;

  // Called by the key poll of every frame: moves the presses that have arrived
  // since the last wait into the queue, without waiting.
  virtual void collectKeys(KeyQueue& queue) = 0;

  // Called by the clock up to a hundred times a frame: must be cheap.
  virtual TimeOfDay timeOfDay() = 0;

  // Called by the line editor when it refuses a key: a tone of beepHz for
  // beepMs, as the PC's speaker gave it.
  virtual void beep() = 0;

  // Asked before every wait: whether the device shows the picture's pixels
  // (a window, a page) or only its cells (a terminal). The pixels are drawn
  // only for a device that shows them.
  virtual bool showsPixels() const { return true; }

  // Called once when the program ends normally: give the display back.
  virtual void close() {}
};

// The one way out of a run from inside a device: the window was closed, a
// signal arrived, a script ran out. Only main and tests catch it; the devices'
// destructors restore the terminal and the display on the way out.
struct RunEnded {
  int exitStatus = 0;
};

// A platform failure that stops the program before or instead of a game: no
// font, no display, no terminal. The message is one line for standard error.
struct PlatformError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace snake40
