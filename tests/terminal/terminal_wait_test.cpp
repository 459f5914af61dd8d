// terminal_wait_test.cpp -- the terminal's waits on a pseudo-terminal, on a stepped clock
//
// The real device on a real pseudo-terminal: the test types bytes into it at
// moments of a stepped clock, and each wait ends where the wait rule says,
// with the presses the key reader makes of the bytes. The picture the device
// writes is read away on a thread of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "devices/common/wait_loop.h"
#include "devices/terminal/terminal_device.h"

namespace snake40 {
namespace {

// A pseudo-terminal of 80x30 on standard input and output while the device
// opens; standard input stays on it, standard output goes back (the device
// writes through a description of its own). Letters come with scan code 0:
// a terminal sends characters, not the keys' places.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    winsize size{};
    size.ws_row = 30;
    size.ws_col = 80;
    ioctl(master_, TIOCSWINSZ, &size);
    savedIn_ = dup(STDIN_FILENO);
    savedOut_ = dup(STDOUT_FILENO);
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    reader_ = std::thread([this] {
      char bytes[4096];
      while (!stop_) {
        pollfd readable{master_, POLLIN, 0};
        if (poll(&readable, 1, 20) > 0 && read(master_, bytes, sizeof bytes) <= 0) break;
      }
    });
  }
  ~PseudoTerminal() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (savedIn_ >= 0) dup2(savedIn_, STDIN_FILENO);
    restoreOutput();
    for (int fd : {savedIn_, savedOut_, slave_, master_})
      if (fd >= 0) ::close(fd);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool open() const { return slave_ >= 0; }
  void restoreOutput() {
    if (savedOut_ >= 0) dup2(savedOut_, STDOUT_FILENO);
  }
  // Typed at the terminal: returns once the device may read the bytes.
  void type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    pollfd readable{slave_, POLLIN, 0};
    ASSERT_EQ(poll(&readable, 1, 5000), 1) << "the typed bytes never arrived";
  }

 private:
  int master_ = -1, slave_ = -1, savedIn_ = -1, savedOut_ = -1;
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

std::vector<std::pair<int, int>> drain(KeyQueue& queue) {
  std::vector<std::pair<int, int>> presses;
  KeyPress press;
  while (popKey(queue, press)) presses.emplace_back(press.character, press.scanCode);
  return presses;
}

struct Typing {
  int atMs;
  std::string bytes;
};

struct WaitCase {
  const char* name;
  WaitKind kind;
  int durationMs;
  std::vector<Typing> typing;
  std::int64_t expectEndMs;
  bool expectEndedByKey;
  std::vector<std::pair<int, int>> expectPresses;
};

const WaitCase cases[] = {
    {"a frame pause runs its length", WaitKind::framePause, 100, {}, 100, false, {}},
    {"keys typed in a frame pause are queued as they come",
     WaitKind::framePause,
     100,
     {{30, "x"}, {60, "\x1b[A"}},
     100,
     false,
     {{'x', 0}, {0, 72}}},
    {"Ctrl+S holds a frame pause until a key, swallowed, and it goes on with what it had left",
     WaitKind::framePause,
     100,
     {{20, "\x13"}, {320, " "}},
     400,
     false,
     {}},
    {"twenty keys typed at once in a frame pause: the queue takes the first fifteen",
     WaitKind::framePause,
     100,
     {{50, "abcdefghijklmnopqrst"}},
     100,
     false,
     {{'a', 0},
      {'b', 0},
      {'c', 0},
      {'d', 0},
      {'e', 0},
      {'f', 0},
      {'g', 0},
      {'h', 0},
      {'i', 0},
      {'j', 0},
      {'k', 0},
      {'l', 0},
      {'m', 0},
      {'n', 0},
      {'o', 0}}},
    {"an arrow whose bytes come apart in a frame pause is the arrow",
     WaitKind::framePause,
     100,
     {{40, "\x1b"}, {50, "[A"}},
     100,
     false,
     {{0, 72}}},
    {"an Esc that no sequence follows in a frame pause is the Esc key",
     WaitKind::framePause,
     100,
     {{40, "\x1b"}},
     100,
     false,
     {{27, 1}}},
    {"Ctrl+S holds the flash until a key, swallowed, and it goes on with what it had left",
     WaitKind::flashFill,
     100,
     {{20, "\x13"}, {320, " "}},
     400,
     false,
     {}},
    {"a key ends the start pause where it is typed",
     WaitKind::startPause,
     4000,
     {{500, "x"}},
     500,
     true,
     {{'x', 0}}},
    {"the start pause runs its length", WaitKind::startPause, 150, {}, 150, false, {}},
    {"the key wait ends at the press", WaitKind::keyWait, 0, {{70, "\x1b[B"}}, 70, true, {{0, 80}}},
    {"an Esc that no sequence follows is the Esc key 25 ms later",
     WaitKind::keyWait,
     0,
     {{10, "\x1b"}},
     35,
     true,
     {{27, 1}}},
};

class TerminalWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLORTERM");  // the terminal's own description alone says what it takes
    ASSERT_TRUE(terminal.open());
    device = openTerminalDevice(timer);
    terminal.restoreOutput();
  }
  void TearDown() override { device.reset(); }

  PseudoTerminal terminal;
  SteppedTimer timer;
  std::unique_ptr<Device> device;
  Picture picture;
  KeyQueue queue;
};

TEST_F(TerminalWaitTest, EachWaitEndsWhereTheRuleSays) {
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int64_t startMs = timer.nowMs();
    for (const Typing& typing : c.typing)
      timer.at(startMs + typing.atMs, [this, typing] { terminal.type(typing.bytes); });
    EXPECT_EQ(device->wait(c.kind, c.durationMs, picture, queue), c.expectEndedByKey);
    EXPECT_EQ(timer.nowMs() - startMs, c.expectEndMs);
    EXPECT_EQ(drain(queue), c.expectPresses);
  }
}

// The key poll looks at the keyboard, but not right after a wait that found
// nothing more: what is typed meanwhile is read by the next wait.
TEST_F(TerminalWaitTest, TheKeyPollLooksOnceAndNotRightAfterAQuietWait) {
  terminal.type("x");
  device->collectKeys(queue);
  EXPECT_EQ(drain(queue), (std::vector<std::pair<int, int>>{{'x', 0}}));
  EXPECT_FALSE(device->wait(WaitKind::framePause, 50, picture, queue));
  terminal.type("y");
  device->collectKeys(queue);
  EXPECT_EQ(queue.count, 0);
  EXPECT_FALSE(device->wait(WaitKind::framePause, 50, picture, queue));
  EXPECT_EQ(drain(queue), (std::vector<std::pair<int, int>>{{'y', 0}}));
  // Ctrl+S at the key poll holds it, as it holds every wait.
  device->collectKeys(queue);  // right after the quiet wait: no look
  terminal.type("\x13");
  timer.at(timer.nowMs() + 200, [this] { terminal.type(" "); });
  const std::int64_t startMs = timer.nowMs();
  device->collectKeys(queue);
  EXPECT_EQ(timer.nowMs() - startMs, 200);
  EXPECT_EQ(queue.count, 0);
}

// An Esc at the very end of a frame's pause waits for the rest of its
// sequence through the key poll and into the next pause, and the arrow is
// the arrow there; keys the full queue dropped stay dropped.
TEST_F(TerminalWaitTest, KeysAcrossTheEndOfAFramePauseKeepTheirOrderAndDrops) {
  timer.at(95, [this] { terminal.type("\x1b"); });
  EXPECT_FALSE(device->wait(WaitKind::framePause, 100, picture, queue));
  EXPECT_EQ(queue.count, 0);
  device->collectKeys(queue);
  EXPECT_EQ(queue.count, 0);
  timer.at(110, [this] { terminal.type("[A"); });
  EXPECT_FALSE(device->wait(WaitKind::framePause, 100, picture, queue));
  EXPECT_EQ(drain(queue), (std::vector<std::pair<int, int>>{{0, 72}}));

  timer.at(250, [this] { terminal.type("0123456789abcdefghij"); });
  EXPECT_FALSE(device->wait(WaitKind::framePause, 100, picture, queue));
  EXPECT_EQ(queue.count, keyQueueRoom);
  KeyPress first;
  ASSERT_TRUE(popKey(queue, first));
  EXPECT_EQ(first.character, '0');
  device->collectKeys(queue);
  EXPECT_FALSE(device->wait(WaitKind::framePause, 100, picture, queue));
  device->collectKeys(queue);
  std::vector<std::pair<int, int>> expected;
  for (const char* key = "123456789abcde"; *key != 0; ++key) expected.emplace_back(*key, 0);
  EXPECT_EQ(drain(queue), expected);
}

}  // namespace
}  // namespace snake40
