// framedump.cpp -- snake40-framedump: the picture a replay shows at chosen waits
//
//   snake40-framedump SCRIPT OUTDIR KIND:N ... [last]
//
// Runs the replay script on the real program, as snake40-replay does, and at
// the N-th wait of each KIND asked for (startPause, framePause, flashFill or
// keyWait, counted from 1 over the whole run) writes the picture shown there,
// 64000 colour indexes row by row, to OUTDIR/KIND-N.bin. The run stops once
// the last of them is written; with `last`, it runs to its end and writes the
// picture it ended on to OUTDIR/last.bin. The replay's event lines go to standard output.
// Exit status 0 when every picture was written, 1 when the run ended first, 2
// for a script or an argument it cannot use.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/font.h"
#include "platform/font_path.h"
#include "screen/text_screen.h"
#include "script/script.h"
#include "script/scripted_device.h"

namespace {

using namespace snake40;

constexpr const char* waitNames[] = {"startPause", "framePause", "flashFill", "keyWait"};

struct Wanted {
  int kind = 0;  // index into waitNames, in the order of WaitKind
  long ordinal = 0;
  bool written = false;
};

// All the pictures are written: the run has nothing more to give.
struct AllWritten {};

// Passes every call on to the scripted device, counting the waits of each kind.
class SnapshotDevice : public Device {
 public:
  SnapshotDevice(Device& inner, std::vector<Wanted>& wanted, std::string directory)
      : inner_(inner), wanted_(wanted), directory_(std::move(directory)) {}

  bool wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) override {
    const int k = static_cast<int>(kind);
    ++counts_[k];
    for (Wanted& w : wanted_)
      if (w.kind == k && w.ordinal == counts_[k] && !w.written) write(w, picture);
    bool done = !wantLast_;
    for (const Wanted& w : wanted_) done = done && w.written;
    if (done) throw AllWritten{};
    return inner_.wait(kind, durationMs, picture, queue);
  }
  void collectKeys(KeyQueue& queue) override { inner_.collectKeys(queue); }
  TimeOfDay timeOfDay() override { return inner_.timeOfDay(); }
  void beep() override { inner_.beep(); }

  void wantLast() { wantLast_ = true; }
  // The picture as the run left it: what the frame drew after its last wait too.
  void writeLast() {
    drawPixels();
    std::memcpy(last_, textScreen().picture.pixels, sizeof last_);
    const std::string path = directory_ + "/last.bin";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool written =
        file != nullptr && std::fwrite(last_, 1, sizeof last_, file) == sizeof last_;
    if (file != nullptr && std::fclose(file) != 0) throw PlatformError("cannot write " + path);
    if (!written) throw PlatformError("cannot write " + path);
  }

 private:
  void write(Wanted& w, const Picture& picture) {
    const std::string path =
        directory_ + "/" + waitNames[w.kind] + "-" + std::to_string(w.ordinal) + ".bin";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file != nullptr && std::fwrite(picture.pixels, 1, sizeof picture.pixels,
                                                        file) == sizeof picture.pixels;
    if (file != nullptr && std::fclose(file) != 0) throw PlatformError("cannot write " + path);
    if (!written) throw PlatformError("cannot write " + path);
    w.written = true;
  }

  Device& inner_;
  std::vector<Wanted>& wanted_;
  std::string directory_;
  long counts_[4] = {};
  bool wantLast_ = false;
  std::uint8_t last_[pixelWidth * pixelHeight] = {};
};

bool parseWanted(const char* text, Wanted& wanted) {
  const char* colon = std::strchr(text, ':');
  if (colon == nullptr) return false;
  const std::string name(text, colon);
  for (int k = 0; k < 4; ++k) {
    if (name != waitNames[k]) continue;
    char* end = nullptr;
    const long ordinal = std::strtol(colon + 1, &end, 10);
    if (end == colon + 1 || *end != '\0' || ordinal < 1) return false;
    wanted = Wanted{k, ordinal, false};
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: snake40-framedump SCRIPT OUTDIR KIND:N ...\n", stderr);
    return 2;
  }
  std::vector<Wanted> wanted;
  bool last = false;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "last") == 0) {
      last = true;
      continue;
    }
    Wanted w;
    if (!parseWanted(argv[i], w)) {
      std::fprintf(stderr,
                   "snake40-framedump: %s is not KIND:N with KIND one of startPause, "
                   "framePause, flashFill, keyWait\n",
                   argv[i]);
      return 2;
    }
    wanted.push_back(w);
  }
  replay::Script script;
  std::string error;
  if (!replay::loadScript("snake40-framedump", argv[1], script, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  try {
    const Font font = loadConsoleFont(fontPath());
    replay::ScriptedDevice scripted(script, stdout);
    SnapshotDevice device(scripted, wanted, argv[2]);
    if (last) device.wantLast();
    try {
      try {
        runProgram(device, font);
        scripted.finish();
      } catch (const RunEnded& ended) {
        if (last && ended.exitStatus == 0) device.writeLast();
        throw;
      }
      if (last) device.writeLast();
    } catch (const AllWritten&) {
      std::fflush(stdout);
      return 0;
    } catch (const RunEnded& ended) {
      if (ended.exitStatus != 0) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", scripted.error().c_str());
        return 2;
      }
    }
  } catch (const PlatformError& failure) {
    std::fflush(stdout);
    std::fprintf(stderr, "snake40-framedump: %s\n", failure.what());
    return 2;
  }
  std::fflush(stdout);
  bool allWritten = true;
  for (const Wanted& w : wanted) allWritten = allWritten && w.written;
  if (last && allWritten) return 0;
  for (const Wanted& w : wanted)
    if (!w.written)
      std::fprintf(stderr, "snake40-framedump: the run ended before %s %ld\n", waitNames[w.kind],
                   w.ordinal);
  return 1;
}
