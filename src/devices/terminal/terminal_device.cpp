// terminal_device.cpp -- the game in a text terminal, through ncurses
//
// The library sets the terminal up and gives it back, and decodes the keys.
// The picture it does not draw: its screen optimiser takes a snake climbing a
// column for a scrolled screen and answers with scrolling regions. The device
// sends the 40x25 cells itself, with the terminal's own strings: only the cells
// that differ from what was sent last, only when the game waits, and a colour
// only where it changes, so a moving snake costs a few bytes a frame. Waits
// block on the keyboard and on a pipe that the signal handlers write to (in
// epoll where there is one: set up once, it costs less a wake-up than poll),
// so a waiting game costs nothing.
#include "devices/terminal/terminal_device.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#if defined(__linux__)
#include <sys/epoll.h>
#endif
#include <termcap.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "devices/terminal/terminal_keys.h"
#include "platform/cp866.h"
#include "platform/ega_palette.h"
#include "platform/system_clock.h"

namespace snake40 {

namespace {

// ---- Signals ----------------------------------------------------------------

// The handlers only note what came and wake the wait through the pipe; the
// wait ends the run, and the device's destructor gives the terminal back.
volatile std::sig_atomic_t endingSignal = 0;  // the first of the signals that end the run
volatile std::sig_atomic_t screenLost = 0;    // resized, or continued after a stop
int wakeReadFd = -1;
int wakeWriteFd = -1;

extern "C" void noteSignal(int number) {
  const int savedErrno = errno;
  if (number == SIGWINCH || number == SIGCONT)
    screenLost = 1;
  else if (endingSignal == 0)
    endingSignal = number;
  const char byte = 1;
  if (wakeWriteFd >= 0 && write(wakeWriteFd, &byte, 1) < 0) {
    // a full pipe already holds a wake-up
  }
  errno = savedErrno;
}

// SIGTSTP stays with the library, which gives the terminal back for the stop
// and takes it again after; SIGCONT then tells us to paint everything anew.
constexpr int caughtSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGCONT};
constexpr int caughtCount = sizeof caughtSignals / sizeof caughtSignals[0];

// A program that dies (an exception nobody catches ends in abort, a fault in
// SIGSEGV) runs no destructor. The terminal is then given back from the
// signal handler with what is safe there: the bytes that undo our modes,
// prepared at start, and the terminal's modes as they were.
constexpr int fatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int fatalCount = sizeof fatalSignals / sizeof fatalSignals[0];

struct LastWords {
  termios modes{};
  bool haveModes = false;
  char bytes[256] = {};
  std::size_t length = 0;
};
LastWords lastWords;
volatile std::sig_atomic_t lastWordsArmed = 0;

void sayLastWords() {
  if (!lastWordsArmed) return;
  lastWordsArmed = 0;
  if (write(STDOUT_FILENO, lastWords.bytes, lastWords.length) < 0) {
    // nothing more can be done for a terminal that will not listen
  }
  if (lastWords.haveModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &lastWords.modes);
}

// What handled each of those before us (a sanitizer's report, or nothing).
struct sigaction fatalBefore[fatalCount] = {};

extern "C" void dieRestoring(int number, siginfo_t* info, void*) {
  sayLastWords();
  for (int i = 0; i < fatalCount; ++i)
    if (fatalSignals[i] == number) sigaction(number, &fatalBefore[i], nullptr);
  // A fault happens again when the handler returns, now for the one before
  // us, with its true address; a signal sent is sent again.
  if (info != nullptr && info->si_code > 0 && number != SIGABRT) return;
  raise(number);
}

// ---- Colours ----------------------------------------------------------------

// The EGA colours in the order of the ANSI colours of a 16-colour terminal.
constexpr short ansiOfEga[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

std::uint32_t rgbOf(const Rgb& colour) {
  return std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 | colour.blue;
}

// The colours 16 to 255 of the xterm palette, which (unlike 0 to 15) no
// terminal theme changes: a 6x6x6 cube and a ramp of 24 greys.
std::uint32_t xtermRgb(int index) {
  if (index >= 232) {
    const std::uint32_t grey = 8 + 10 * static_cast<std::uint32_t>(index - 232);
    return grey << 16 | grey << 8 | grey;
  }
  constexpr std::uint32_t levels[6] = {0, 95, 135, 175, 215, 255};
  const int cube = index - 16;
  return levels[cube / 36] << 16 | levels[cube / 6 % 6] << 8 | levels[cube % 6];
}

short nearestXtermColour(std::uint32_t rgb) {
  int best = 16;
  long bestDistance = LONG_MAX;
  for (int index = 16; index < 256; ++index) {
    const std::uint32_t other = xtermRgb(index);
    long distance = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const long difference =
          static_cast<long>(rgb >> shift & 0xFF) - static_cast<long>(other >> shift & 0xFF);
      distance += difference * difference;
    }
    if (distance < bestDistance) bestDistance = distance, best = index;
  }
  return static_cast<short>(best);
}

enum class ColourDepth { none, eight, sixteen, xterm256 };

// What the terminal is told to draw with: its colour numbers (-1 for its own
// default), bold, reverse.
struct Pen {
  short foreground = -1;
  short background = -1;
  bool bold = false;
  bool reverse = false;
};

bool samePen(const Pen& a, const Pen& b) {
  return a.foreground == b.foreground && a.background == b.background && a.bold == b.bold &&
         a.reverse == b.reverse;
}

// ---- The picture as it was sent -------------------------------------------

// A blank shows only its background, so every blank of one background is the
// same cell whatever colour it was printed in.
Cell sentForm(const Cell& cell) {
  const Cell masked{cell.character, static_cast<std::uint8_t>(cell.colour & 15),
                    static_cast<std::uint8_t>(cell.background & 15)};
  if (masked.character == 0 || masked.character == ' ') return Cell{0, 0, masked.background};
  return masked;
}

bool sameCell(const Cell& a, const Cell& b) {
  return a.character == b.character && a.colour == b.colour && a.background == b.background;
}

constexpr char sizeNotice[] = "snake40 needs 40x25";

// Reads the terminal's size from the system; false when it will not say.
bool systemTerminalSize(int& rows, int& columns) {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return false;
  rows = size.ws_row;
  columns = size.ws_col;
  return true;
}

std::string tooSmallMessage(int rows, int columns) {
  return "the terminal must be at least 40 columns by 25 rows; it is " + std::to_string(columns) +
         "x" + std::to_string(rows);
}

// A string capability of the terminal, or null when it has none.
const char* capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == reinterpret_cast<const char*>(-1) || value == nullptr || value[0] == 0)
    return nullptr;
  return value;
}

// A terminal string ready to send: its numbers filled in, its padding left
// out (no terminal that can show this game needs the delays).
struct Filled {
  char bytes[22] = {};
  std::uint8_t length = 0;
  bool ready = false;  // false: not filled in yet, or the terminal has no such string
};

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

// The strings that take one number, each kept as it is filled in for the
// numbers 0 to 255: filling one in costs a formatted print, every frame.
enum class Numbered { left, right, up, down, column, row, foreground, background };
constexpr int numberedKinds = 8;
constexpr int keptNumbers = 256;

// ---- The device -------------------------------------------------------------

class TerminalDevice final : public Device {
 public:
  TerminalDevice();
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  bool wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) override;
  void collectKeys(KeyQueue& queue) override;
  TimeOfDay timeOfDay() override { return localTimeOfDay(); }
  void beep() override { ::beep(); }  // the line editor refusing a key, as the PC beeped
  void close() override { giveBack(); }

 private:
  void catchSignals();
  void releaseSignals();
  void giveBack();
  void releaseTerminal();
  void setUpScreen();
  void findKeyCodes();
  void readCapabilities();
  void prepareLastWords();

  // Output, gathered and sent in one write.
  void put(const char* text, std::size_t length);
  void put(const Filled& text) {
    if (text.ready) put(text.bytes, text.length);
  }
  const Filled& numbered(Numbered kind, int number);
  const Filled& cursorAddress(int row, int column);
  void flush();
  void moveTo(int row, int column);
  void usePen(const Pen& pen);
  void putGlyph(std::uint8_t character, int column);
  void resetPen();

  Pen penOf(int colour, int background) const;
  void present(const Picture& picture, bool caretWanted);
  void drawPicture(const Picture& picture);
  void showNotice();
  void setCaretShown(bool shown);
  void followSize();
  int drainInput(KeyQueue& queue);
  void endIfSignalled() const;

  // What a wait on the keyboard and the wake-up pipe found.
  struct Readiness {
    bool typed = false;  // the keyboard has something to read
    bool gone = false;   // the terminal hung up
    bool woken = false;  // a signal came
  };
  void watchInput();
  Readiness awaitInput(int timeoutMs);

  SCREEN* screen_ = nullptr;
  bool givenBack_ = false;  // the program has ended: the terminal is the shell's again
  bool signalsCaught_ = false;
  struct sigaction previous_[caughtCount] = {};
  int watchFd_ = -1;  // the epoll set of the keyboard and the pipe; -1: poll them

  TerminalKeyCodes keyCodes_;
  TerminalKeyReader keyReader_;

  // The terminal's strings and flags.
  const char* cursorAddress_ = nullptr;               // cup: row and column
  const char* numberedTemplate_[numberedKinds] = {};  // cub cuf cuu cud hpa vpa setaf setab
  Filled numbered_[numberedKinds][keptNumbers] = {};
  Filled cursorAt_[screenRows][screenColumns] = {};  // cup for each cell of the picture
  Filled cursorLeft_, cursorUp_;                     // cub1, cuu1
  Filled boldOn_, reverseOn_, attributesOff_, originalColours_, clearScreen_;  // sgr0, op
  bool autoMargins_ = false;  // writing the last column moves the cursor on...
  bool wrapWaits_ = false;    // ...unless the wrap waits for the next character
  bool utf8_ = false;

  ColourDepth depth_ = ColourDepth::none;
  short terminalColour_[16] = {};  // the terminal's colour for each EGA colour

  Filled scratch_;  // a string filled in for a number that is not kept
  char out_[8192] = {};
  std::size_t outLength_ = 0;
  bool outputLost_ = false;  // the terminal is gone: nothing more is written

  Pen pen_;
  bool penKnown_ = false;
  int cursorRow_ = -1, cursorColumn_ = -1;  // -1: not known

  Cell seen_[screenRows][screenColumns] = {};  // the picture's cells at the last update
  Cell sent_[screenRows][screenColumns] = {};  // what the terminal shows of them
  // The cells one update sends, gathered before any is sent.
  struct Change {
    short row = 0, column = 0;
    Cell cell;
    Pen pen;
    bool sent = false;
  };
  Change changes_[screenRows * screenColumns] = {};
  std::uint64_t sentGeneration_ = 0;
  bool redrawAll_ = true;  // nothing of the picture is on the terminal yet
  bool tooSmall_ = false;
  bool noticeShown_ = false;
  bool caretShown_ = false;
  int caretRow_ = 0, caretColumn_ = 0;
  int rows_ = 0, columns_ = 0;  // the terminal's size
  int top_ = 0, left_ = 0;      // where the picture's first cell stands
};

TerminalDevice::TerminalDevice() {
  if (!haveTerminal()) throw PlatformError("standard input and output must be a terminal");
  if (systemTerminalSize(rows_, columns_) && (rows_ < screenRows || columns_ < screenColumns))
    throw PlatformError(tooSmallMessage(rows_, columns_));

  // The player's own locale, so that the glyphs go out and typed letters come
  // in as the terminal encodes them. A locale left unset knows no encoding
  // but ASCII, while today's terminals speak UTF-8.
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  // The handlers go in before the library starts, which then leaves these
  // signals to us instead of exiting on them itself.
  catchSignals();
  try {
    watchInput();
    setUpScreen();
  } catch (...) {
    releaseTerminal();
    releaseSignals();
    throw;
  }
}

TerminalDevice::~TerminalDevice() {
  releaseTerminal();
  releaseSignals();
  if (watchFd_ >= 0) ::close(watchFd_);
}

void TerminalDevice::catchSignals() {
  int fds[2] = {-1, -1};
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
    throw PlatformError(std::string("cannot make the wake-up pipe: ") + std::strerror(errno));
  wakeReadFd = fds[0];
  wakeWriteFd = fds[1];
  endingSignal = 0;
  screenLost = 0;
  for (int i = 0; i < caughtCount; ++i) {
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(caughtSignals[i], nullptr, &previous_[i]);
    // A signal that whoever started us ignores (nohup, a background job)
    // stays ignored.
    if (previous_[i].sa_handler == SIG_IGN) continue;
    sigaction(caughtSignals[i], &action, nullptr);
  }
  for (int i = 0; i < fatalCount; ++i) {
    struct sigaction action {};
    action.sa_sigaction = dieRestoring;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigaction(fatalSignals[i], nullptr, &fatalBefore[i]);
    if (fatalBefore[i].sa_handler == SIG_IGN) continue;
    sigaction(fatalSignals[i], &action, nullptr);
  }
  lastWords.haveModes = tcgetattr(STDIN_FILENO, &lastWords.modes) == 0;
  signalsCaught_ = true;
}

void TerminalDevice::releaseSignals() {
  if (!signalsCaught_) return;
  lastWordsArmed = 0;
  for (int i = 0; i < caughtCount; ++i) sigaction(caughtSignals[i], &previous_[i], nullptr);
  for (int i = 0; i < fatalCount; ++i) sigaction(fatalSignals[i], &fatalBefore[i], nullptr);
  signalsCaught_ = false;
  ::close(wakeReadFd);
  ::close(wakeWriteFd);
  wakeReadFd = wakeWriteFd = -1;
}

void TerminalDevice::giveBack() {
  if (screen_ == nullptr || givenBack_) return;
  lastWordsArmed = 0;
  // The terminal's own colours back before the library leaves: it does not
  // know of ours, and the shell's text would come out in the snake's colour.
  resetPen();
  flush();
  curs_set(1);
  endwin();  // back to the modes the terminal had, cursor shown
  givenBack_ = true;
}

void TerminalDevice::releaseTerminal() {
  if (screen_ == nullptr) return;
  giveBack();
  delscreen(screen_);
  screen_ = nullptr;
}

void TerminalDevice::setUpScreen() {
  use_tioctl(TRUE);  // the size the system reports, not a stale LINES or COLUMNS
  // The description is looked up on its own first: the library's start
  // keeps memory it never frees when the type is unknown.
  const char* type = std::getenv("TERM");
  if (type == nullptr || type[0] == 0)
    throw PlatformError("TERM is not set: the game cannot tell what terminal this is");
  if (tgetent(nullptr, type) == 1) screen_ = newterm(type, stdout, stdin);
  if (screen_ == nullptr)
    throw PlatformError(std::string("the terminal type '") + type + "' is not known (set TERM)");
  if (rows_ == 0) rows_ = LINES, columns_ = COLS;
  if (rows_ < screenRows || columns_ < screenColumns)
    throw PlatformError(tooSmallMessage(rows_, columns_));
  cbreak();  // not raw: Ctrl+C must still reach us as a signal
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);  // the waits block in poll, never in the library
  set_escdelay(25);
  readCapabilities();
  prepareLastWords();
  findKeyCodes();
  // The library's one picture: the cleared screen. Its window is never
  // touched again, so reading keys never makes it draw.
  wrefresh(stdscr);
  curs_set(0);
  penKnown_ = true;  // the clear left the terminal's own colours
  top_ = (rows_ - screenRows) / 2;
  left_ = (columns_ - screenColumns) / 2;
}

void TerminalDevice::readCapabilities() {
  cursorAddress_ = capability("cup");
  if (cursorAddress_ == nullptr) {
    const char* type = std::getenv("TERM");
    throw PlatformError(std::string("the terminal type '") + (type ? type : "") +
                        "' cannot place the cursor: the game needs one that can");
  }
  // Down is cud, not cud1: that is often a line feed, which the tty turns into CR LF.
  const char* numberedNames[numberedKinds] = {"cub", "cuf", "cuu",   "cud",
                                              "hpa", "vpa", "setaf", "setab"};
  for (int kind = 0; kind < numberedKinds; ++kind)
    numberedTemplate_[kind] = capability(numberedNames[kind]);
  cursorLeft_ = fillIn(capability("cub1"));
  cursorUp_ = fillIn(capability("cuu1"));
  boldOn_ = fillIn(capability("bold"));
  reverseOn_ = fillIn(capability("rev"));
  attributesOff_ = fillIn(capability("sgr0"));
  originalColours_ = fillIn(capability("op"));
  clearScreen_ = fillIn(capability("clear"));
  autoMargins_ = tigetflag("am") > 0;
  wrapWaits_ = tigetflag("xenl") > 0;

  // The user's palette is never changed: the picture takes the terminal's
  // nearest colours instead.
  const int colours = tigetnum("colors");
  if (numberedTemplate_[static_cast<int>(Numbered::foreground)] == nullptr ||
      numberedTemplate_[static_cast<int>(Numbered::background)] == nullptr || colours < 8) {
    depth_ = ColourDepth::none;
    return;
  }
  depth_ = colours >= 256  ? ColourDepth::xterm256
           : colours >= 16 ? ColourDepth::sixteen
                           : ColourDepth::eight;
  for (int ega = 0; ega < 16; ++ega) {
    switch (depth_) {
      case ColourDepth::xterm256:
        terminalColour_[ega] = nearestXtermColour(rgbOf(egaPalette[ega]));
        break;
      case ColourDepth::sixteen:
        terminalColour_[ega] = ansiOfEga[ega];
        break;
      default:  // eight: the bright half is the dark half drawn bold
        terminalColour_[ega] = static_cast<short>(ansiOfEga[ega] & 7);
        break;
    }
  }
}

void TerminalDevice::prepareLastWords() {
  lastWords.length = 0;
  for (const char* name : {"sgr0", "op", "cnorm", "rmkx", "rmcup"}) {
    const Filled bytes = fillIn(capability(name));
    if (!bytes.ready || bytes.length > sizeof lastWords.bytes - lastWords.length) continue;
    std::memcpy(lastWords.bytes + lastWords.length, bytes.bytes, bytes.length);
    lastWords.length += bytes.length;
  }
  lastWordsArmed = 1;
}

// Ctrl with Left, Right and End: under the terminal description's extended
// names when it has them, else the sequences that xterm and its followers
// (tmux and screen among them) send.
void TerminalDevice::findKeyCodes() {
  struct ExtendedKey {
    const char* name;
    const char* fallback;
    int TerminalKeyCodes::*code;
  };
  constexpr ExtendedKey keys[] = {{"kLFT5", "\033[1;5D", &TerminalKeyCodes::ctrlLeft},
                                  {"kRIT5", "\033[1;5C", &TerminalKeyCodes::ctrlRight},
                                  {"kEND5", "\033[1;5F", &TerminalKeyCodes::ctrlEnd}};
  int spareCode = KEY_MAX + 0x1000;  // far above the codes the library hands out itself
  for (const ExtendedKey& key : keys) {
    const char* sequence = capability(key.name);
    if (sequence == nullptr) sequence = key.fallback;
    int code = key_defined(sequence);
    if (code <= 0) {
      while (has_key(spareCode)) ++spareCode;
      code = define_key(sequence, spareCode) == OK ? spareCode : 0;
      ++spareCode;
    }
    keyCodes_.*key.code = code;
  }
}

// ---- Output -------------------------------------------------------------------

void TerminalDevice::put(const char* text, std::size_t length) {
  if (length > sizeof out_ - outLength_) flush();
  if (length > sizeof out_) return;  // no string of ours is that long
  std::memcpy(out_ + outLength_, text, length);
  outLength_ += length;
}

void TerminalDevice::flush() {
  std::size_t done = 0;
  while (done < outLength_ && !outputLost_) {
    const ssize_t written = write(STDOUT_FILENO, out_ + done, outLength_ - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EAGAIN) {
      pollfd writable{STDOUT_FILENO, POLLOUT, 0};
      poll(&writable, 1, 1000);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      outputLost_ = true;  // hung up: the end is noticed by the wait
    }
  }
  outLength_ = 0;
}

const Filled& TerminalDevice::numbered(Numbered kind, int number) {
  const int index = static_cast<int>(kind);
  const bool kept = number >= 0 && number < keptNumbers;
  Filled& filled = kept ? numbered_[index][number] : scratch_;
  if (!kept || !filled.ready) {
    const char* text = numberedTemplate_[index];
    filled = fillIn(text != nullptr ? tiparm(text, number) : nullptr);
  }
  return filled;
}

const Filled& TerminalDevice::cursorAddress(int row, int column) {
  const int pictureRow = row - top_, pictureColumn = column - left_;
  const bool kept = pictureRow >= 0 && pictureRow < screenRows && pictureColumn >= 0 &&
                    pictureColumn < screenColumns;
  Filled& filled = kept ? cursorAt_[pictureRow][pictureColumn] : scratch_;
  if (!kept || !filled.ready) filled = fillIn(tiparm(cursorAddress_, row, column));
  return filled;
}

namespace {

// The shortest of some ways to move the cursor, held while they are compared.
struct Move {
  char bytes[2 * sizeof(Filled::bytes)] = {};
  std::size_t length = SIZE_MAX;  // none yet

  // The way of first, then the way held in second (if given).
  void consider(const Filled& first, const Move* second = nullptr) {
    if (!first.ready || (second != nullptr && second->length == SIZE_MAX)) return;
    const std::size_t total = first.length + (second ? second->length : 0);
    if (total >= length) return;
    std::memcpy(bytes, first.bytes, first.length);
    if (second) std::memcpy(bytes + first.length, second->bytes, second->length);
    length = total;
  }
};

const Filled nothing = fillIn("");

}  // namespace

void TerminalDevice::moveTo(int row, int column) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  Move best;
  best.consider(cursorAddress(row, column));
  if (cursorRow_ >= 0 && cursorColumn_ >= 0) {
    // Along the row: nothing, one back, some back, some on, or straight there.
    Move along;
    if (column == cursorColumn_) along.consider(nothing);
    if (column == cursorColumn_ - 1) along.consider(cursorLeft_);
    if (column < cursorColumn_) along.consider(numbered(Numbered::left, cursorColumn_ - column));
    if (column > cursorColumn_) along.consider(numbered(Numbered::right, column - cursorColumn_));
    along.consider(numbered(Numbered::column, column));
    if (row == cursorRow_) {
      best.consider(nothing, &along);
    } else {
      // To the row first, keeping the column, then along it.
      if (row == cursorRow_ - 1) best.consider(cursorUp_, &along);
      if (row < cursorRow_) best.consider(numbered(Numbered::up, cursorRow_ - row), &along);
      if (row > cursorRow_) best.consider(numbered(Numbered::down, row - cursorRow_), &along);
      best.consider(numbered(Numbered::row, row), &along);
    }
  }
  if (best.length != SIZE_MAX) put(best.bytes, best.length);
  cursorRow_ = row;
  cursorColumn_ = column;
}

void TerminalDevice::resetPen() {
  put(attributesOff_);
  put(originalColours_);
  pen_ = Pen{};
  penKnown_ = true;
}

void TerminalDevice::usePen(const Pen& pen) {
  if (penKnown_ && samePen(pen, pen_)) return;
  // Bold and reverse are only ever switched off all at once.
  if (!penKnown_ || (pen_.bold && !pen.bold) || (pen_.reverse && !pen.reverse)) resetPen();
  if (pen.bold && !pen_.bold) put(boldOn_);
  if (pen.reverse && !pen_.reverse) put(reverseOn_);
  if (pen.foreground >= 0 && pen.foreground != pen_.foreground)
    put(numbered(Numbered::foreground, pen.foreground));
  if (pen.background >= 0 && pen.background != pen_.background)
    put(numbered(Numbered::background, pen.background));
  pen_ = pen;
}

Pen TerminalDevice::penOf(int colour, int background) const {
  Pen pen;
  if (depth_ == ColourDepth::none) {
    pen.reverse = background != 0;  // a filled screen still shows
    return pen;
  }
  pen.foreground = terminalColour_[colour];
  pen.background = terminalColour_[background];
  pen.bold = depth_ == ColourDepth::eight && colour >= 8;
  return pen;
}

void TerminalDevice::putGlyph(std::uint8_t character, int column) {
  const char32_t glyph = cp866ToUnicode(character);  // 0, nothing printed, shows as a blank
  char bytes[MB_LEN_MAX > 4 ? MB_LEN_MAX : 4];
  std::size_t length = 0;
  if (glyph < 0x80) {
    bytes[0] = static_cast<char>(glyph);
    length = 1;
  } else if (utf8_) {
    length = static_cast<std::size_t>(encodeUtf8(glyph, bytes));
  } else {
    std::mbstate_t state{};
    length = std::wcrtomb(bytes, static_cast<wchar_t>(glyph), &state);
    if (length == static_cast<std::size_t>(-1)) bytes[0] = '?', length = 1;  // not in its encoding
  }
  put(bytes, length);
  cursorColumn_ = column + 1;
  // In the last column the terminal's cursor waits to wrap: where it stands
  // is then best not assumed.
  if (cursorColumn_ >= columns_) cursorRow_ = cursorColumn_ = -1;
}

// ---- The picture ----------------------------------------------------------------

void TerminalDevice::drawPicture(const Picture& picture) {
  // The cells that changed, in row order.
  int count = 0;
  for (int row = 0; row < screenRows; ++row) {
    // Most rows are as they were: one comparison passes each of them.
    if (!redrawAll_ && std::memcmp(picture.cells[row], seen_[row], sizeof seen_[row]) == 0)
      continue;
    std::memcpy(seen_[row], picture.cells[row], sizeof seen_[row]);
    for (int column = 0; column < screenColumns; ++column) {
      const Cell cell = sentForm(picture.cells[row][column]);
      if (!redrawAll_ && sameCell(cell, sent_[row][column])) continue;
      sent_[row][column] = cell;
      const int screenRow = top_ + row, screenColumn = left_ + column;
      // The last cell of a terminal that wraps at once cannot be written
      // without scrolling it.
      if (autoMargins_ && !wrapWaits_ && screenRow == rows_ - 1 && screenColumn == columns_ - 1)
        continue;
      changes_[count++] = Change{static_cast<short>(screenRow), static_cast<short>(screenColumn),
                                 cell, penOf(cell.colour, cell.background), false};
    }
  }
  // A colour change costs more than a cursor move: the cells are sent one
  // colour at a time, those the current colour draws first. A blank shows no
  // foreground, so any pen with the right background draws it.
  auto fits = [&](const Change& change, const Pen& pen) {
    if (change.cell.character == 0)
      return pen.background == change.pen.background && pen.reverse == change.pen.reverse;
    return samePen(pen, change.pen);
  };
  int left = count;
  while (left > 0) {
    int first = 0;
    while (changes_[first].sent) ++first;
    if (!penKnown_ || !fits(changes_[first], pen_)) {
      bool anyFits = false;
      for (int i = first; i < count && !anyFits && penKnown_; ++i)
        anyFits = !changes_[i].sent && fits(changes_[i], pen_);
      if (!anyFits) usePen(changes_[first].pen);
    }
    const Pen pen = pen_;
    for (int i = first; i < count; ++i) {
      Change& change = changes_[i];
      if (change.sent || !fits(change, pen)) continue;
      moveTo(change.row, change.column);
      putGlyph(change.cell.character, change.column);
      change.sent = true;
      --left;
    }
  }
  redrawAll_ = false;
  sentGeneration_ = picture.generation;
}

void TerminalDevice::showNotice() {
  resetPen();
  put(clearScreen_);
  cursorRow_ = cursorColumn_ = -1;
  moveTo(0, 0);
  const std::size_t room = columns_ > 0 ? static_cast<std::size_t>(columns_) : 0;
  const std::size_t length = sizeof sizeNotice - 1;
  put(sizeNotice, length < room ? length : room);
  cursorRow_ = cursorColumn_ = -1;
  flush();
  noticeShown_ = true;
}

void TerminalDevice::setCaretShown(bool shown) {
  if (shown == caretShown_) return;
  flush();  // the library writes its cursor strings itself
  curs_set(shown ? 1 : 0);
  caretShown_ = shown;
}

void TerminalDevice::present(const Picture& picture, bool caretWanted) {
  if (tooSmall_) {
    setCaretShown(false);
    if (!noticeShown_) showNotice();
    return;
  }
  const bool caretMoved =
      caretWanted && (caretRow_ != picture.caretRow || caretColumn_ != picture.caretColumn);
  if (!redrawAll_ && picture.generation == sentGeneration_ && caretWanted == caretShown_ &&
      !caretMoved)
    return;  // nothing to send
  if (!caretWanted) setCaretShown(false);
  drawPicture(picture);
  if (caretWanted) {
    caretRow_ = picture.caretRow;
    caretColumn_ = picture.caretColumn;
    const int row = caretRow_ < 1 ? 1 : caretRow_ > screenRows ? screenRows : caretRow_;
    const int column = caretColumn_ < 1               ? 1
                       : caretColumn_ > screenColumns ? screenColumns
                                                      : caretColumn_;
    moveTo(top_ + row - 1, left_ + column - 1);
  }
  flush();
  if (caretWanted) setCaretShown(true);  // shown only once it stands at the caret
}

void TerminalDevice::followSize() {
  screenLost = 0;
  systemTerminalSize(rows_, columns_);
  tooSmall_ = rows_ < screenRows || columns_ < screenColumns;
  top_ = tooSmall_ ? 0 : (rows_ - screenRows) / 2;
  left_ = tooSmall_ ? 0 : (columns_ - screenColumns) / 2;
  for (auto& row : cursorAt_)
    for (Filled& address : row) address.ready = false;  // the picture has moved
  // Whatever the terminal shows now, all of it is drawn again.
  penKnown_ = false;
  resetPen();
  put(clearScreen_);
  cursorRow_ = cursorColumn_ = -1;
  redrawAll_ = true;
  noticeShown_ = false;
}

// ---- Waiting and keys ----------------------------------------------------------

void TerminalDevice::endIfSignalled() const {
  if (endingSignal != 0) throw RunEnded{128 + endingSignal};
}

void TerminalDevice::watchInput() {
#if defined(__linux__)
  watchFd_ = epoll_create1(EPOLL_CLOEXEC);
  if (watchFd_ < 0) return;  // poll does the same, at a little more a wait
  const int watched[2] = {STDIN_FILENO, wakeReadFd};
  for (const int fd : watched) {
    epoll_event interest{};
    interest.events = EPOLLIN;
    interest.data.fd = fd;
    if (epoll_ctl(watchFd_, EPOLL_CTL_ADD, fd, &interest) != 0) {
      ::close(watchFd_);
      watchFd_ = -1;
      return;
    }
  }
#endif
}

TerminalDevice::Readiness TerminalDevice::awaitInput(int timeoutMs) {
  Readiness found;
  auto note = [&found](int fd, bool readable, bool failed) {
    if (fd == wakeReadFd) {
      found.woken = found.woken || readable;
    } else {
      found.typed = found.typed || readable;
      found.gone = found.gone || failed;
    }
  };
#if defined(__linux__)
  if (watchFd_ >= 0) {
    epoll_event events[2];
    const int count = epoll_wait(watchFd_, events, 2, timeoutMs);
    if (count < 0 && errno != EINTR)
      throw PlatformError(std::string("cannot wait for the keyboard: ") + std::strerror(errno));
    for (int i = 0; i < count; ++i)
      note(events[i].data.fd, (events[i].events & EPOLLIN) != 0,
           (events[i].events & (EPOLLHUP | EPOLLERR)) != 0);
    return found;
  }
#endif
  pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeReadFd, POLLIN, 0}};
  if (poll(watched, 2, timeoutMs) < 0 && errno != EINTR)
    throw PlatformError(std::string("cannot wait for the keyboard: ") + std::strerror(errno));
  for (const pollfd& entry : watched)
    note(entry.fd, (entry.revents & POLLIN) != 0,
         (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0);
  return found;
}

int TerminalDevice::drainInput(KeyQueue& queue) {
  int arrived = 0;
  KeyPress presses[2];
  for (;;) {
    wint_t value = 0;
    const int result = wget_wch(stdscr, &value);
    if (result == ERR) break;
    if (result == KEY_CODE_YES && value == KEY_RESIZE) {
      screenLost = 1;
      continue;
    }
    ++arrived;
    const int count =
        keyReader_.read(result, static_cast<std::uint32_t>(value), keyCodes_, presses);
    for (int i = 0; i < count; ++i) pushKey(queue, presses[i]);  // dropped when the queue is full
  }
  if (keyReader_.finish(presses) == 1) pushKey(queue, presses[0]);
  return arrived;
}

bool TerminalDevice::wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) {
  const std::int64_t deadline = monotonicMs() + (durationMs > 0 ? durationMs : 0);
  endIfSignalled();
  if (givenBack_) return false;  // the program has ended; nothing is shown any more
  const bool caretWanted = kind == WaitKind::keyWait && picture.caretVisible;
  if (screenLost) followSize();
  present(picture, caretWanted);
  if (kind == WaitKind::keyWait && queue.count > 0) return true;

  int idleWakeUps = 0;
  for (;;) {
    int timeoutMs = -1;
    if (kind != WaitKind::keyWait) {
      const std::int64_t left = deadline - monotonicMs();
      if (left <= 0) return false;
      timeoutMs = static_cast<int>(left);
    }
    const Readiness found = awaitInput(timeoutMs);
    if (found.woken) {
      char bytes[64];
      while (read(wakeReadFd, bytes, sizeof bytes) > 0) {
      }
    }
    endIfSignalled();
    if (screenLost) {
      followSize();
      present(picture, caretWanted);
    }
    // The terminal went away (its window was closed): as if it had hung up on us.
    if (found.gone || outputLost_) throw RunEnded{128 + SIGHUP};
    if (found.typed) {
      const int arrived = drainInput(queue);
      if (kind == WaitKind::startPause && arrived > 0) return true;
      if (kind == WaitKind::keyWait && queue.count > 0) return true;
      // Input that never yields a key would wake us again and again.
      if (arrived == 0 && ++idleWakeUps > 1000) throw RunEnded{128 + SIGHUP};
      if (arrived > 0) idleWakeUps = 0;
    }
  }
}

void TerminalDevice::collectKeys(KeyQueue& queue) {
  endIfSignalled();
  if (givenBack_) return;
  // Most frames find nothing typed: one look at the keyboard tells, without
  // going through the library's reader (whose buffer the last drain emptied).
  // A hang-up is left to the wait, which ends the run on it.
  if (awaitInput(0).typed) drainInput(queue);
}

}  // namespace

bool haveTerminal() {
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

std::unique_ptr<Device> openTerminalDevice() {
  return std::make_unique<TerminalDevice>();
}

}  // namespace snake40
