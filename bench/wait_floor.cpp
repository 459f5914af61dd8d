// wait_floor.cpp -- what waiting 100 ms on a terminal costs, with nothing else done
//
// snake40-wait-floor FRAMES BYTES REPORT: FRAMES times, writes BYTES bytes
// to the terminal (the cursor sent home and blanks) and waits 100 ms on
// standard input (in epoll where there is one, as the game does, else in
// poll): one write and one wake-up, the least a terminal game does at each
// frame. Writes the processor time of one such frame, in microseconds, to
// the file REPORT. The game's own figure can be no lower.
#include <poll.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/epoll.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

long long cpuNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: snake40-wait-floor FRAMES BYTES REPORT\n", stderr);
    return 2;
  }
  const int frames = std::atoi(argv[1]);
  const int bytes = std::atoi(argv[2]);
  if (frames < 1 || frames > 100000 || bytes < 0 || bytes > 200) {
    std::fputs("snake40-wait-floor: FRAMES is 1 to 100000, BYTES 0 to 200\n", stderr);
    return 2;
  }
  char text[208];
  std::memset(text, ' ', sizeof text);
  std::memcpy(text, "\033[H", 3);
  int watch = -1;
#if defined(__linux__)
  watch = epoll_create1(EPOLL_CLOEXEC);
  epoll_event interest{};
  interest.events = EPOLLIN;
  if (watch >= 0 && epoll_ctl(watch, EPOLL_CTL_ADD, STDIN_FILENO, &interest) != 0) watch = -1;
#endif
  auto waitForKeyboard = [watch](int timeoutMs) {
#if defined(__linux__)
    if (watch >= 0) {
      epoll_event event{};
      epoll_wait(watch, &event, 1, timeoutMs);
      return;
    }
#endif
    pollfd keyboard{STDIN_FILENO, POLLIN, 0};
    poll(&keyboard, 1, timeoutMs);
  };
  const long long start = cpuNanoseconds();
  for (int frame = 0; frame < frames; ++frame) {
    if (bytes > 0 && write(STDOUT_FILENO, text, static_cast<std::size_t>(bytes)) < 0) return 1;
    waitForKeyboard(100);
  }
  const double perFrameUs = static_cast<double>(cpuNanoseconds() - start) / 1000.0 / frames;
  std::FILE* report = std::fopen(argv[3], "w");
  if (report == nullptr) return 1;
  std::fprintf(report, "%.1f\n", perFrameUs);
  return std::fclose(report) == 0 ? 0 : 1;
}
