// terminal_device.cpp -- the game in a text terminal
//
// The device takes the terminal itself: its modes, its second screen, its
// keypad mode and cursor, with the strings of its terminfo description, and
// gives all of it back as it was on every way out, Ctrl+Z included. Each of
// what it takes has one owner that gives it back. The picture goes out
// through the painter, in one write a frame; the keys come in as bytes
// through the key reader. Waits run in the devices' one wait loop and block
// in one epoll wait on the pipe that the signal handlers write to and, but
// in a frame's pause, on the keyboard: a waiting game costs nothing, and a
// frame wakes the program once however many keys come. The keys typed during
// a frame's pause are read when it ends, where the system's SIGIO (blocked
// while the pause sleeps) said that bytes came.
#include "devices/terminal/terminal_device.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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
#include <optional>
#include <string>

#include "devices/common/flash_form.h"
#include "devices/common/system_clock.h"
#include "devices/common/wait_loop.h"
#include "devices/common/wait_rule.h"
#include "devices/terminal/terminal_colours.h"
#include "devices/terminal/terminal_keys.h"
#include "devices/terminal/terminal_library.h"
#include "devices/terminal/terminal_painter.h"
#include "devices/terminal/terminal_signals.h"
#include "devices/terminal/terminal_strings.h"
#include "platform/cp866.h"

namespace snake40 {

namespace {

constexpr char sizeNotice[] = "snake40 needs 40x25";

// How long an Esc waits for the rest of a key's sequence before it is the
// Esc key: the bytes of one key come together.
constexpr int escapeDelayMs = 25;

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

// The modes the game plays in: keys one by one without echo, Ctrl+C and
// Ctrl+Z still signals, and no flow control, so that Ctrl+S reaches the game
// as its Pause key instead of stopping the terminal's output.
termios playingModes(termios modes) {
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
  modes.c_lflag |= ISIG;
  modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

// The glyphs in an encoding of one byte a character, through the C library.
GlyphSet localeGlyphs() {
  GlyphSet glyphs;
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t glyph = cp866ToUnicode(static_cast<std::uint8_t>(byte));
    char bytes[MB_LEN_MAX > 8 ? MB_LEN_MAX : 8];
    std::mbstate_t state{};
    std::size_t length = glyph < 0x80 ? (bytes[0] = static_cast<char>(glyph), 1)
                                      : std::wcrtomb(bytes, static_cast<wchar_t>(glyph), &state);
    if (length == static_cast<std::size_t>(-1) || length > sizeof glyphs.bytes[0])
      bytes[0] = '?', length = 1;  // not in its encoding
    std::memcpy(glyphs.bytes[byte], bytes, length);
    glyphs.length[byte] = static_cast<std::uint8_t>(length);
  }
  return glyphs;
}

// The characters of an encoding of one byte a character, through the C library.
CharacterSet localeCharacters() {
  CharacterSet characters;
  characters.utf8 = false;
  for (int byte = 0x80; byte < 256; ++byte) {
    const std::wint_t wide = std::btowc(byte);
    characters.ofByte[byte] = wide == WEOF ? 0 : static_cast<char32_t>(wide);
  }
  return characters;
}

// The terminal on a standard description (0 or 1) opened anew, a
// description of the game's own that never blocks (the shell's stays as it
// is); -1 where the system will not.
int openOwnTerminal(int standardFd, int access) {
  struct stat standard {};
  if (fstat(standardFd, &standard) != 0 || !S_ISCHR(standard.st_mode)) return -1;
  const int flags = access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  const std::string path = "/proc/self/fd/" + std::to_string(standardFd);
  int fd = open(path.c_str(), flags);
  char name[256];
  if (fd < 0 && ttyname_r(standardFd, name, sizeof name) == 0) fd = open(name, flags);
  struct stat own {};
  if (fd >= 0 && (fstat(fd, &own) != 0 || own.st_rdev != standard.st_rdev)) {
    ::close(fd);
    fd = -1;
  }
  return fd;
}

// The handlers of the signals the game answers, and their wake-up pipe:
// caught for as long as this lives.
class CaughtSignals {
 public:
  CaughtSignals() { catchTerminalSignals(); }
  ~CaughtSignals() { releaseTerminalSignals(); }
  CaughtSignals(const CaughtSignals&) = delete;
  CaughtSignals& operator=(const CaughtSignals&) = delete;
};

// The terminal library's description of the terminal, loaded for as long as
// this lives.
class LoadedDescription {
 public:
  LoadedDescription() = default;
  ~LoadedDescription() {
    if (loaded_) unloadTerminalDescription();
  }
  LoadedDescription(const LoadedDescription&) = delete;
  LoadedDescription& operator=(const LoadedDescription&) = delete;
  bool load(const char* type, int fd) {
    loaded_ = loadTerminalDescription(type, fd);
    return loaded_;
  }

 private:
  bool loaded_ = false;
};

// The terminal's input, read through a description of the game's own that
// never blocks, on which the system sends this thread SIGIO when bytes come:
// a frame's pause sleeps through them and reads them at its end. Where the
// system will not, standard input, which every wait watches.
class KeyboardInput {
 public:
  KeyboardInput() {
    ownFd_ = openOwnTerminal(STDIN_FILENO, O_RDONLY);
    noted_ = ownFd_ >= 0 && keysNoted() && announceBytes(ownFd_);
  }
  ~KeyboardInput() {
    if (ownFd_ >= 0) ::close(ownFd_);
  }
  KeyboardInput(const KeyboardInput&) = delete;
  KeyboardInput& operator=(const KeyboardInput&) = delete;
  int fd() const { return ownFd_ >= 0 ? ownFd_ : STDIN_FILENO; }
  // Its reads never block: a read goes on until the terminal has no more.
  bool readsToTheEnd() const { return ownFd_ >= 0; }
  // SIGIO says when bytes came: a frame's pause need not watch it.
  bool noted() const { return noted_; }

 private:
  static bool announceBytes(int fd) {
    f_owner_ex owner{};
    owner.type = F_OWNER_TID;
    owner.pid = static_cast<pid_t>(syscall(SYS_gettid));
    const int flags = fcntl(fd, F_GETFL);
    return fcntl(fd, F_SETSIG, SIGIO) == 0 && fcntl(fd, F_SETOWN_EX, &owner) == 0 && flags >= 0 &&
           fcntl(fd, F_SETFL, flags | O_ASYNC) == 0;
  }

  int ownFd_ = -1;
  bool noted_ = false;
};

// The epoll sets the waits block in, both on the wake-up pipe: one watches
// the keyboard's bytes, the other (a frame's pause) only its hanging up.
class InputWatch {
 public:
  explicit InputWatch(int keyboardFd) {
    keys_ = makeSet(keyboardFd, EPOLLIN);
    try {
      quiet_ = makeSet(keyboardFd, 0);  // a hang-up is reported whatever is asked
    } catch (...) {
      ::close(keys_);
      throw;
    }
  }
  ~InputWatch() {
    ::close(keys_);
    ::close(quiet_);
  }
  InputWatch(const InputWatch&) = delete;
  InputWatch& operator=(const InputWatch&) = delete;
  int fd(bool watchingKeys) const { return watchingKeys ? keys_ : quiet_; }

 private:
  static int makeSet(int keyboardFd, std::uint32_t keyboardEvents) {
    const int set = epoll_create1(EPOLL_CLOEXEC);
    if (set < 0)
      throw PlatformError(std::string("cannot wait for the keyboard: ") + std::strerror(errno));
    for (const int fd : {keyboardFd, wakeUpFd()}) {
      epoll_event interest{};
      interest.events = fd == keyboardFd ? keyboardEvents : EPOLLIN;
      interest.data.fd = fd;
      if (epoll_ctl(set, EPOLL_CTL_ADD, fd, &interest) != 0) {
        const int error = errno;
        ::close(set);
        throw PlatformError(std::string("cannot wait for the keyboard: ") + std::strerror(error));
      }
    }
    return set;
  }

  int keys_ = -1;
  int quiet_ = -1;
};

// The bytes for the terminal, written to it. A terminal that stops reading
// holds a write only until a signal ends the run, or while it is given back,
// until it has taken nothing for a moment.
class TerminalWriter final : public TerminalOutput {
 public:
  TerminalWriter() = default;
  ~TerminalWriter() override {
    if (ownFd_ >= 0) ::close(ownFd_);
  }
  TerminalWriter(const TerminalWriter&) = delete;
  TerminalWriter& operator=(const TerminalWriter&) = delete;

  // Writes through a description of its own where the system gives one;
  // through standard output, blocking, where it does not.
  void open() {
    if (ownFd_ < 0) ownFd_ = openOwnTerminal(STDOUT_FILENO, O_WRONLY);
  }
  int fd() const { return ownFd_ >= 0 ? ownFd_ : STDOUT_FILENO; }
  bool lost() const { return took_ == Took::hungUp; }
  // Negative: the writes wait for the terminal as long as the run goes on.
  void setPatience(int patienceMs) { patienceMs_ = patienceMs; }
  // The last write gave up before its end.
  bool heldUp() const { return took_ == Took::heldUp; }

 protected:
  void send(const char* bytes, std::size_t length) override {
    if (took_ == Took::hungUp) return;
    took_ = Took::all;
    bool drained = false;
    std::size_t done = 0;
    std::int64_t giveUpAtMs = monotonicMs() + patienceMs_;
    while (done < length && took_ != Took::hungUp) {
      if (patienceMs_ < 0 && endingSignal() != 0) {
        took_ = Took::heldUp;  // the run ends at once: the rest is not waited for
        break;
      }
      const ssize_t written = write(fd(), bytes + done, length - done);
      if (written > 0) {
        done += static_cast<std::size_t>(written);
        giveUpAtMs = monotonicMs() + patienceMs_;
      } else if (written < 0 && errno == EAGAIN) {
        const std::int64_t leftMs = giveUpAtMs - monotonicMs();
        if (patienceMs_ >= 0 && leftMs <= 0) {
          took_ = Took::heldUp;
          break;
        }
        // The terminal is full: until it takes more, or a signal comes.
        pollfd watched[2] = {{fd(), POLLOUT, 0}, {wakeUpFd(), POLLIN, 0}};
        const int count = poll(watched, 2, patienceMs_ < 0 ? -1 : static_cast<int>(leftMs));
        if (count > 0 && (watched[1].revents & POLLIN) != 0) {
          drainWakeUps();
          drained = true;
        }
      } else if (written < 0 && errno == EINTR) {
        continue;  // the signal is looked at above
      } else {
        took_ = Took::hungUp;  // the end is noticed by the wait
      }
    }
    if (drained) wakeAgain();  // the wait answers the others
  }

 private:
  int ownFd_ = -1;
  int patienceMs_ = -1;
  // How the terminal took the last write: all of it, not all of it in time,
  // or never again (it hung up: nothing more is written).
  enum class Took { all, heldUp, hungUp };
  Took took_ = Took::all;
};

class TerminalDevice final : public Device, private WaitInput {
 public:
  TerminalDevice(WaitTimer& timer, FlashForm flash);
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  bool wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) override;
  void collectKeys(KeyQueue& queue) override;
  [[gnu::hot]] TimeOfDay timeOfDay() override { return localTimeOfDay(); }
  void beep() override;
  [[gnu::hot]] bool showsPixels() const override {
    return false;
  }  // a terminal shows only the cells
  void close() override { giveBack(); }

 private:
  void openDescription();
  void readDescription(bool utf8);
  void takeTerminal();
  void releaseTerminal();
  void giveBack();
  std::size_t restoringBytes(char (&bytes)[256]);
  void prepareLastWords();

  void present(const Picture& picture);
  void showNotice();
  void setCaretShown(bool shown);
  void followSize();
  void stopForTheShell();
  void retakeTerminal();

  // The wait loop's side of the device: the epoll wait, and what it found.
  void take(WaitClock& clock, KeyQueue& queue) override;
  void sleep(int timeoutMs) override;
  int ownDeadlineMs(std::int64_t nowMs) override;
  [[gnu::hot]] bool takeLooks() const override { return false; }  // only the epoll wait looks
  void answerSignals();
  bool tooSmall() const { return rows_ < screenRows || columns_ < screenColumns; }
  void readKeys(WaitClock& clock, KeyQueue& queue);
  void deliverKeys(WaitClock& clock, KeyQueue& queue, std::int64_t nowMs);
  void endIfSignalled() const;

  WaitTimer& timer_;
  std::optional<CaughtSignals> signals_;  // before the terminal changes, after it is given back
  LoadedDescription description_;
  std::optional<KeyboardInput> keyboard_;  // after the handlers, before they go
  std::optional<InputWatch> watch_;
  // Whether the next sleep watches the keyboard's bytes: every wait but a
  // frame's pause does, and a frame's pause while Pause holds it or an Esc
  // waits for the rest of its sequence.
  bool watchingKeys_ = true;
  sigset_t sleepingMask_{};  // SIGIO blocked while a frame's pause sleeps
  // Whose the terminal is: the shell's before it is taken and while the
  // game stands stopped, the game's (its modes and screen), and the shell's
  // for good once the program has ended.
  enum class Phase { shell, game, ended };
  Phase phase_ = Phase::shell;
  std::optional<termios> shellModes_;  // none where the terminal will not say

  // What the last epoll wait found, for the next take.
  epoll_event found_[2] = {};
  int foundCount_ = 0;
  // The last look found nothing more to read: the key poll that follows the
  // wait learns nothing by looking again (the bytes of a key pressed
  // meanwhile are read by the next wait).
  bool lookedQuiet_ = false;
  bool unread_ = false;  // a flood's bytes left for the next take

  TerminalStrings strings_;
  TerminalColours colours_;
  GlyphSet glyphs_;
  CellPainter painter_{strings_, colours_, glyphs_};
  TerminalWriter out_;
  TerminalKeyTable keyTable_;
  CharacterSet characters_;
  TerminalKeyReader reader_{keyTable_, characters_};
  std::int64_t escapeDeadlineMs_ = 0;

  const Picture* lastPicture_ = nullptr;  // what the last wait showed, for a repaint
  ShownMark shown_;
  FlashForm flashForm_ = FlashForm::gentle;
  FlashPacing flashPacing_;
  bool noticeShown_ = false;
  bool caretShown_ = false;
  int rows_ = 0, columns_ = 0;  // the terminal's size
  // The fill of the gentle flash shown last, for a repaint: 67 KB that only a
  // flash touches, kept after what every frame reads.
  Picture flashShown_;

  // The terminal taken: given back when this goes, first of all, while the
  // strings and the writer it needs are still there.
  struct Hold {
    TerminalDevice* device = nullptr;
    Hold() = default;
    ~Hold() {
      if (device != nullptr) device->releaseTerminal();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
  };
  Hold hold_;
};

TerminalDevice::TerminalDevice(WaitTimer& timer, FlashForm flash)
    : timer_(timer), flashForm_(flash) {
  if (!haveTerminal()) throw PlatformError("standard input and output must be a terminal");
  if (systemTerminalSize(rows_, columns_) && (rows_ < screenRows || columns_ < screenColumns))
    throw PlatformError(tooSmallMessage(rows_, columns_));
  out_.open();

  // The player's own locale, so that the glyphs go out and typed letters come
  // in as the terminal encodes them. A locale left unset knows no encoding
  // but ASCII, while today's terminals speak UTF-8.
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0) std::setlocale(LC_CTYPE, "C.UTF-8");

  // The handlers go in before the terminal changes: from then on every way
  // out gives it back.
  signals_.emplace();
  openDescription();
  readDescription(std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0);
  keyboard_.emplace();
  watch_.emplace(keyboard_->fd());
  pthread_sigmask(SIG_SETMASK, nullptr, &sleepingMask_);
  sigaddset(&sleepingMask_, SIGIO);
  hold_.device = this;
  takeTerminal();
}

void TerminalDevice::openDescription() {
  const char* type = std::getenv("TERM");
  if (type == nullptr || type[0] == 0)
    throw PlatformError("TERM is not set: the game cannot tell what terminal this is");
  if (!description_.load(type, STDOUT_FILENO))
    throw PlatformError(std::string("the terminal type '") + type + "' is not known (set TERM)");
  if (rows_ == 0) {
    const TerminalDescription description = libraryDescription();
    rows_ = description.number("lines");
    columns_ = description.number("cols");
  }
  if (rows_ < screenRows || columns_ < screenColumns)
    throw PlatformError(tooSmallMessage(rows_, columns_));
}

void TerminalDevice::readDescription(bool utf8) {
  const TerminalDescription description = libraryDescription();
  strings_.read(description);
  if (!strings_.canPlaceCursor()) {
    const char* type = std::getenv("TERM");
    throw PlatformError(std::string("the terminal type '") + (type ? type : "") +
                        "' cannot place the cursor: the game needs one that can");
  }
  colours_ = terminalColours(colourDepthOf(
      strings_.colours(), strings_.has(Numbered::foreground) && strings_.has(Numbered::background),
      takesRgbColours(std::getenv("COLORTERM"), description)));
  glyphs_ = utf8 ? utf8Glyphs() : localeGlyphs();
  keyTable_ = readKeyTable(description);
  if (!utf8) characters_ = localeCharacters();
}

void TerminalDevice::takeTerminal() {
  termios modes{};
  shellModes_.reset();
  if (tcgetattr(STDIN_FILENO, &modes) == 0) {
    shellModes_ = modes;
    const termios playing = playingModes(modes);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &playing);
  }
  phase_ = Phase::game;
  const FixedStrings& fixed = strings_.fixed();
  out_.put(fixed.secondScreenOn);
  out_.put(fixed.keypadOn);
  out_.put(fixed.hideCursor);
  caretShown_ = false;
  followSize();
  out_.flush();
}

void TerminalDevice::releaseTerminal() {
  if (phase_ != Phase::game) return;
  armLastWords(false);
  // The terminal's own colours back, and the cursor below the picture, where
  // the shell goes on when the terminal has no second screen.
  const FixedStrings& fixed = strings_.fixed();
  out_.setPatience(restorePatienceMs);
  painter_.resetPen(out_);
  painter_.moveTo(rows_ - 1, 0, out_);
  out_.put(fixed.showCursor);
  out_.put(fixed.keypadOff);
  out_.put(fixed.secondScreenOff);
  out_.flush();
  if (out_.heldUp()) {
    // What the terminal never took is dropped, so that the words giving it
    // back reach it when it reads again.
    tcflush(out_.fd(), TCOFLUSH);
    char bytes[256];
    out_.setPatience(0);
    out_.put(bytes, restoringBytes(bytes));
    out_.flush();
  }
  // Its modes back at once when the words could not wait for their turn.
  if (shellModes_) tcsetattr(STDIN_FILENO, out_.heldUp() ? TCSANOW : TCSADRAIN, &*shellModes_);
  out_.setPatience(-1);
  phase_ = Phase::shell;
}

void TerminalDevice::giveBack() {
  releaseTerminal();
  phase_ = Phase::ended;
}

// What gives the terminal back, from its strings alone: what a dying program
// sends (a handler may not format them), and what follows output dropped.
std::size_t TerminalDevice::restoringBytes(char (&bytes)[256]) {
  std::size_t length = 0;
  const FixedStrings& fixed = strings_.fixed();
  const Filled* parts[] = {
      &fixed.attributesOff, &fixed.originalColours, &strings_.cursorAddress(rows_ - 1, 0),
      &fixed.showCursor,    &fixed.keypadOff,       &fixed.secondScreenOff};
  for (const Filled* part : parts) {
    if (!part->ready || part->length > sizeof bytes - length) continue;
    std::memcpy(bytes + length, part->bytes, part->length);
    length += part->length;
  }
  return length;
}

void TerminalDevice::prepareLastWords() {
  char bytes[256];
  const std::size_t length = restoringBytes(bytes);
  setLastWords(out_.fd(), bytes, length, shellModes_ ? &*shellModes_ : nullptr);
  armLastWords(phase_ == Phase::game);
}

void TerminalDevice::beep() {
  // The line editor refusing a key, as the PC beeped.
  out_.put(strings_.fixed().bell);
  out_.flush();
}

// ---- The picture ---------------------------------------------------------------

void TerminalDevice::showNotice() {
  painter_.clear(out_);
  painter_.moveTo(0, 0, out_);
  const std::size_t room = columns_ > 0 ? static_cast<std::size_t>(columns_) : 0;
  const std::size_t length = sizeof sizeNotice - 1;
  out_.put(sizeNotice, length < room ? length : room);
  painter_.loseCursor();
  noticeShown_ = true;
}

void TerminalDevice::setCaretShown(bool shown) {
  if (shown == caretShown_) return;
  out_.put(shown ? strings_.fixed().showCursor : strings_.fixed().hideCursor);
  caretShown_ = shown;
}

[[gnu::hot]] void TerminalDevice::present(const Picture& picture) {
  lastPicture_ = &picture;
  if (tooSmall()) {
    setCaretShown(false);
    if (!noticeShown_) showNotice();
    out_.flush();
    return;
  }
  if (!changedSinceShown(picture, shown_)) return;  // nothing to send
  const bool caretWanted = picture.caretVisible;
  if (!caretWanted) setCaretShown(false);
  painter_.paint(picture, out_);
  if (caretWanted) {
    const int row = picture.caretRow < 1            ? 1
                    : picture.caretRow > screenRows ? screenRows
                                                    : picture.caretRow;
    const int column = picture.caretColumn < 1               ? 1
                       : picture.caretColumn > screenColumns ? screenColumns
                                                             : picture.caretColumn;
    painter_.moveTo(painter_.top() + row - 1, painter_.left() + column - 1, out_);
    setCaretShown(true);  // shown only once it stands at the caret
  }
  out_.flush();
}

void TerminalDevice::followSize() {
  systemTerminalSize(rows_, columns_);
  // Whatever the terminal shows now, all of it is drawn again.
  painter_.place(rows_, columns_);
  painter_.clear(out_);
  shown_ = ShownMark{};
  noticeShown_ = false;
  prepareLastWords();
}

// Ctrl+Z: the terminal goes back to the shell as it was, the program stops,
// and at `fg` the terminal is the game's again, drawn anew, before any key
// is read.
void TerminalDevice::stopForTheShell() {
  releaseTerminal();
  stopUntilContinued();
  takeTerminal();
  takeContinued();   // taken again already
  takeScreenLost();  // the continue's repaint is this one
  if (lastPicture_ != nullptr) present(*lastPicture_);
}

// Continued after a stop the game did not ask for (SIGSTOP): a shell that saw
// the job stop took the terminal back meanwhile, with its own modes. They are
// what goes back at the end; the game's are set again, and its screen, keypad
// mode and cursor.
void TerminalDevice::retakeTerminal() {
  termios now{};
  if (shellModes_ && tcgetattr(STDIN_FILENO, &now) == 0 &&
      (now.c_lflag & static_cast<tcflag_t>(ICANON | ECHO)) != 0) {
    shellModes_ = now;
    const termios playing = playingModes(now);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &playing);
  }
  const FixedStrings& fixed = strings_.fixed();
  out_.put(fixed.secondScreenOn);
  out_.put(fixed.keypadOn);
  out_.put(caretShown_ ? fixed.showCursor : fixed.hideCursor);
  followSize();  // drawn anew at the next present
}

// ---- Waiting and keys ----------------------------------------------------------

[[gnu::hot]] void TerminalDevice::endIfSignalled() const {
  if (endingSignal() != 0) throw RunEnded{128 + endingSignal()};
}

[[gnu::hot]] void TerminalDevice::sleep(int timeoutMs) {
  lookedQuiet_ = false;
  // In a frame's pause SIGIO waits for the sleep's end, when the take that
  // follows reads what came (and a SIGIO sent by someone ends the run then).
  const int set = watch_->fd(watchingKeys_);
  const int count = watchingKeys_ ? epoll_wait(set, found_, 2, timeoutMs)
                                  : epoll_pwait(set, found_, 2, timeoutMs, &sleepingMask_);
  if (count < 0 && errno != EINTR)
    throw PlatformError(std::string("cannot wait for the keyboard: ") + std::strerror(errno));
  foundCount_ = count > 0 ? count : 0;
  lookedQuiet_ = count == 0;
}

[[gnu::hot]] void TerminalDevice::deliverKeys(WaitClock& clock, KeyQueue& queue,
                                              std::int64_t nowMs) {
  TerminalKey key;
  while (reader_.take(key))
    if (keyWentDown(clock, key.down, nowMs) && key.press != KeyPress{})
      pushKey(queue, key.press);  // dropped when the queue is full
}

[[gnu::hot]] void TerminalDevice::readKeys(WaitClock& clock, KeyQueue& queue) {
  // Standard input is read once, as far as the wait saw it ready; the
  // game's own description to its end (a flood a few pages at a time).
  lookedQuiet_ = false;
  unread_ = false;
  const int reads = keyboard_->readsToTheEnd() ? 64 : 1;
  for (int i = 0; i < reads; ++i) {
    std::uint8_t bytes[256];
    const ssize_t count = read(keyboard_->fd(), bytes, sizeof bytes);
    // The end of the input, or a terminal gone: as if it had hung up on us.
    if (count == 0 || (count < 0 && errno == EIO)) throw RunEnded{128 + SIGHUP};
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      lookedQuiet_ = errno == EAGAIN;  // nothing more
      return;
    }
    const std::int64_t nowMs = timer_.nowMs();
    for (ssize_t at = 0; at < count; ++at) {
      reader_.read(bytes[at]);
      deliverKeys(clock, queue, nowMs);
    }
    if (reader_.holdingEscape()) escapeDeadlineMs_ = nowMs + escapeDelayMs;
    if (static_cast<std::size_t>(count) < sizeof bytes) {
      lookedQuiet_ = true;
      return;
    }
  }
  unread_ = keyboard_->readsToTheEnd();  // the rest at the next take, SIGIO or not
}

[[gnu::hot]] void TerminalDevice::answerSignals() {
  endIfSignalled();
  if (takeStopRequest()) stopForTheShell();
  if (takeContinued()) retakeTerminal();
  if (takeScreenLost()) {
    followSize();
    if (lastPicture_ != nullptr) present(*lastPicture_);
  }
  if (out_.lost()) throw RunEnded{128 + SIGHUP};  // the terminal went away
}

// What the last epoll wait found: a signal, a hang-up, bytes of keys (or
// SIGIO said that they came); then the signals answered, and an Esc that its
// sequence never followed is the Esc key.
[[gnu::hot]] void TerminalDevice::take(WaitClock& clock, KeyQueue& queue) {
  bool woken = false, gone = false, typed = false;
  for (int i = 0; i < foundCount_; ++i) {
    const bool readable = (found_[i].events & EPOLLIN) != 0;
    if (found_[i].data.fd == wakeUpFd()) {
      woken = woken || readable;
    } else {
      typed = typed || readable;
      gone = gone || (found_[i].events & (EPOLLHUP | EPOLLERR)) != 0;
    }
  }
  foundCount_ = 0;
  if (woken) drainWakeUps();
  if (gone) throw RunEnded{128 + SIGHUP};
  if (keyboard_->noted() && (takeKeysSent() || unread_)) typed = true;  // noted before it is read
  if (typed) readKeys(clock, queue);
  answerSignals();
  if (reader_.holdingEscape() && timer_.nowMs() >= escapeDeadlineMs_) {
    reader_.finish();
    deliverKeys(clock, queue, timer_.nowMs());
  }
  // A frame's pause sleeps through keys: they are read when it ends. The rest
  // of an Esc's sequence is waited for, and a held Pause waits for a key.
  watchingKeys_ = !keyboard_->noted() || clock.what != WaitFor::framePause || clock.paused ||
                  reader_.holdingEscape();
}

[[gnu::hot]] int TerminalDevice::ownDeadlineMs(std::int64_t nowMs) {
  if (!reader_.holdingEscape()) return -1;
  return escapeDeadlineMs_ > nowMs ? static_cast<int>(escapeDeadlineMs_ - nowMs) : 0;
}

[[gnu::hot]] bool TerminalDevice::wait(WaitKind kind, int durationMs, const Picture& picture,
                                       KeyQueue& queue) {
  // The deadline is taken before presenting: showing never lengthens the wait.
  WaitClock clock = startWait(waitFor(kind), durationMs, timer_.nowMs());
  endIfSignalled();
  if (phase_ == Phase::ended) return false;  // the program has ended; nothing is shown any more
  answerSignals();  // a resize first: the picture goes out once, at the new size
  // A fill of the flash left unseen: the terminal keeps what it showed, and a
  // repaint meanwhile (a resize, a continue) shows that too, never the fill
  // the game has drawn since.
  if (showsFlashFill(flashPacing_, flashForm_, kind, durationMs, picture)) {
    present(picture);
    if (kind == WaitKind::flashFill && flashForm_ == FlashForm::gentle) {
      flashShown_ = picture;
      lastPicture_ = &flashShown_;
    }
  }
  lookedQuiet_ = false;
  runWait(clock, queue, *this, timer_);
  return endedByKey(clock);
}

[[gnu::hot]] void TerminalDevice::collectKeys(KeyQueue& queue) {
  endIfSignalled();
  if (phase_ == Phase::ended) return;
  // Most frames find nothing typed, and the frame's wait has just looked.
  const bool fresh = lookedQuiet_ && !reader_.holdingEscape();
  lookedQuiet_ = false;
  if (fresh) return;
  WaitClock clock = startWait(WaitFor::keyPoll, 0, timer_.nowMs());
  runWait(clock, queue, *this, timer_);
}

}  // namespace

bool haveTerminal() {
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

std::unique_ptr<Device> openTerminalDevice(FlashForm flash) {
  static SystemWaitTimer systemTimer;
  return openTerminalDevice(systemTimer, flash);
}

std::unique_ptr<Device> openTerminalDevice(WaitTimer& timer, FlashForm flash) {
  return std::make_unique<TerminalDevice>(timer, flash);
}

}  // namespace snake40
