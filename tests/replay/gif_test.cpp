// gif_test.cpp -- snake40-replay --gif: each frame the PNG of its picture, timed as --play shows it
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gif/gif_file.h"
#include "platform/ega_palette.h"
#include "replay/replay_gif.h"

namespace {

using snake40::replay::GifRecording;

constexpr int width = GifRecording::width, height = GifRecording::height;
// Three bytes a pixel, rows packed without padding. The PNG reader and the GIF decoder both give
// buffers laid out this way, so whole pictures compare with ==.
constexpr std::size_t pictureBytes = std::size_t{width} * height * 3;

// A temporary directory that lives as long as the object and is removed with all its contents at
// the end. It cannot be copied, as two owners would each remove the same directory.
class Folder {
 public:
  Folder() {
    // mkdtemp writes the name it chose over the six X's, so this has to be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/snake40-gif-XXXXXX";
    path_ = mkdtemp(name) != nullptr ? name : "";
  }
  ~Folder() {
    // With an error_code, remove_all reports file system errors there and does not throw them, and
    // a throw out of a destructor would end the whole test program.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A file that cannot be opened reads as an empty string, so a missing output shows up as a failed
// comparison in the caller. Binary mode keeps the bytes as they are, which the comparison of two
// GIFs needs.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ToolRun {
  int status = -1;
  std::string out, err;
};

// The real tool on a script, its output and errors caught in files.
ToolRun replay(const Folder& folder, const std::string& script, const std::string& options) {
  { std::ofstream(folder / "run.script", std::ios::binary) << script; }
  // The block above has closed the script by now, so the tool reads it whole. The / binds tighter
  // than the +, so each path is joined before it is put between its quotes. The options go to the
  // shell as they stand: callers quote their own file names.
  const std::string command = std::string(SNAKE40_REPLAY) + " '" + folder / "run.script" + "' " +
                              options + " >'" + folder / "out" + "' 2>'" + folder / "err" + "'";
  const int status = std::system(command.c_str());
  // A run that did not exit normally gives -1, which none of the tests expects.
  return ToolRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(folder / "out"),
                 readText(folder / "err")};
}

struct Frame {
  std::vector<std::uint8_t> rgb;  // the whole picture after the frame
  int delayHundredths = 0;
  // Whether the frame brought its own colour table and did not use the GIF's shared one.
  bool ownTable = false;
};

// Every frame of a GIF as a viewer shows it: each rectangle drawn over the
// frames before it, its transparent pixels leaving theirs.
std::vector<Frame> decodeGif(const std::string& path, bool& loops) {
  // A file that does not open gives no frames and leaves loops as the caller set it; one that
  // opens but does not decode, or has another size, gives no frames and loops false.
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return {};
  std::vector<Frame> frames;
  loops = false;
  if (DGifSlurp(gif) == GIF_OK && gif->SWidth == width && gif->SHeight == height) {
    // One canvas serves all the frames, since a frame may hold only the rectangle that changed.
    // Its size is fixed, hence the check of the screen's size before anything is drawn.
    std::vector<std::uint8_t> canvas(pictureBytes, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      // Only the extension's eleven-byte name is looked at, not the number of loops it asks for.
      for (int e = 0; e < image.ExtensionBlockCount; ++e)
        if (image.ExtensionBlocks[e].Function == APPLICATION_EXT_FUNC_CODE &&
            image.ExtensionBlocks[e].ByteCount == 11 &&
            std::string(reinterpret_cast<char*>(image.ExtensionBlocks[e].Bytes), 11) ==
                "NETSCAPE2.0")
          loops = true;
      // For a frame without a control block giflib reports no delay and a transparent index of -1,
      // which no pixel has, so all of its pixels are drawn.
      GraphicsControlBlock control{};
      DGifSavedExtensionToGCB(gif, i, &control);
      const ColorMapObject* table =
          image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
      const GifImageDesc& at = image.ImageDesc;
      for (int y = 0; y < at.Height; ++y)
        for (int x = 0; x < at.Width; ++x) {
          // The raster is counted within the frame's rectangle, the canvas within the picture. In
          // a rectangle at Left 8, Top 2, the pixel x 1, y 0 is read at index 1 and drawn at
          // column 9 of row 2.
          const int index = image.RasterBits[y * at.Width + x];
          if (index == control.TransparentColor) continue;
          const GifColorType colour = table->Colors[index];
          std::uint8_t* pixel =
              &canvas[static_cast<std::size_t>((at.Top + y) * width + at.Left + x) * 3];
          pixel[0] = colour.Red;
          pixel[1] = colour.Green;
          pixel[2] = colour.Blue;
        }
      // The canvas is copied here, so later frames drawn on it do not change the pictures already
      // kept.
      frames.push_back(Frame{canvas, control.DelayTime, image.ImageDesc.ColorMap != nullptr});
    }
  }
  DGifCloseFile(gif, &error);
  return frames;
}

// Any failure gives an empty vector, which distinctPictures then reports as a picture of the wrong
// size.
std::vector<std::uint8_t> readPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<std::uint8_t> rgb;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return rgb;
  // The format has to be set between the two reads: the first fills in the file's own, and both
  // PNG_IMAGE_SIZE and the second go by the one standing here.
  image.format = PNG_FORMAT_RGB;
  rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) rgb.clear();
  return rgb;
}

// The names of a script's png lines, in order.
std::vector<std::string> pngNames(const std::string& script) {
  // The name is what follows the four characters of "png ", so "png q1" gives q1, whose picture is
  // looked for in q1.png.
  std::vector<std::string> names;
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("png ", 0) == 0) names.push_back(line.substr(4));
  return names;
}

// The pictures of the png lines, each one only once where it repeats the one before.
std::vector<std::vector<std::uint8_t>> distinctPictures(const Folder& folder,
                                                        const std::vector<std::string>& names) {
  // Each picture is compared with the last one kept only, so one that comes back later counts
  // again: A A B A gives A B A, as the GIF is expected to show it.
  std::vector<std::vector<std::uint8_t>> pictures;
  for (const std::string& name : names) {
    std::vector<std::uint8_t> picture = readPng(folder / (name + ".png"));
    // An ASSERT cannot stand here, as it returns without a value. The test goes on with the wrong
    // picture and fails again at the comparison.
    EXPECT_EQ(picture.size(), pictureBytes) << name;
    if (pictures.empty() || pictures.back() != picture) pictures.push_back(std::move(picture));
  }
  return pictures;
}

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

struct ScriptCase {
  const char* name;
  std::string script;     // png lines named q... stand at the question, after the flash
  long long shownMs;      // how long --play shows the run
  bool fromStart = true;  // the png lines begin with the first picture, else later on
};

// Unique names for the repeated png lines.
std::string numbered(const std::string& script) {
  // Only lines that are exactly "png f" get a number, the third becoming "png f3"; "png f0" and
  // "png last" stay. Every dump thus has its own file to be compared later.
  std::string out;
  std::istringstream lines(script);
  int frame = 0;
  for (std::string line; std::getline(lines, line);)
    out += (line == "png f" ? "png f" + std::to_string(++frame) : line) + "\n";
  return out;
}

// The README's recorded game, with a png line at each picture of its last 80
// frames but the one that ends the game, and before each key at the question.
// Some of those pictures' colours go past the shared table.
ScriptCase recordedCase() {
  // The game is run twice: here, to learn from the tool's output at which frame it ends, and later
  // by the test, with the script rebuilt below around that frame.
  const std::string recording = readText(SNAKE40_RECORDED_GAME);
  int overFrame = 0;
  {
    Folder folder;
    const std::string out = replay(folder, recording, "").out;
    const std::size_t at = out.find("over ");
    if (at != std::string::npos) overFrame = std::atoi(out.c_str() + at + 5);
  }
  std::string script;
  // The flash's 45 fills of 25 ms and 100 ms a frame: a game over at frame 200 gives 1125 + 20000
  // = 21125 ms. The start pause and the keys at the question are added as their lines are met.
  long long shownMs = 45 * 25 + overFrame * 100LL;
  int frame = 0, questionKey = 0;
  std::istringstream lines(recording);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "start") {
      // A bare start has the full pause, one with anything after it the short one.
      shownMs += line == "start" ? 4010 : 1000;
      script += line + "\n";
    } else if (command == "frames" && frame < overFrame) {
      // A count is split into single frames so that png lines fit between them, and what goes past
      // the game's end is dropped. With the end at frame 200, frames 120 to 199 get a png line.
      int count = 0;
      words >> count;
      for (int i = 0; i < count && frame < overFrame; ++i)
        script +=
            ++frame < overFrame && frame >= overFrame - 80 ? "frames 1\npng f\n" : "frames 1\n";
    } else if (command == "press" && frame == overFrame) {
      // Keys pressed at the question are split in the same way, each with a png line before it and
      // 250 ms of its own. Presses during the game are copied whole by the last branch.
      for (std::string key; words >> key;) {
        script += "png q" + std::to_string(++questionKey) + "\npress " + key + "\n";
        shownMs += 250;
      }
    } else {
      script += line + "\n";
    }
  }
  EXPECT_GT(overFrame, 0) << "the recorded game does not end";
  return {"the README's recorded game", script, shownMs, false};
}

// A frame pause shows the picture the frame before it left, so a png line
// after each frame dumps the picture of the next pause.
std::vector<ScriptCase> scriptCases() {
  // The first sum counts 18 frames: 17 single ones and the one of "frames 1000" that ends the
  // game. With the flash and four keys it makes 4925 ms. The second counts 14 frames and makes
  // 7410 ms.
  return {
      {"a game to its end, with shots, the flash and the question",
       "clock 10:00:00.00\nseed 1234\npng start\nstart right\nset ammo 3\npng f0\n" +
           repeated("frames 1\npng f\n", 3) + "press space\n" + repeated("frames 1\npng f\n", 3) +
           "press up\n" + repeated("frames 1\npng f\n", 4) + "press space\n" +
           repeated("frames 1\npng f\n", 7) + "frames 1000\npng q1\npress д\npng q2\n" +
           "press backspace\npng q3\npress н\npng q4\npress enter\n",
       1000 + 18 * 100 + 45 * 25 + 4 * 250},
      {"a full start pause and a script that stops mid-game",
       "clock 23:59:58.00\npace 10\nseed 99\npng start\nstart\npng f0\n" +
           repeated("frames 1\npng f\n", 12) + "press down\nframes 1\npng f\nframes 1\npng last\n",
       4010 + 14 * 100 + 2000},
      recordedCase(),
  };
}

// The GIF's frames are matched from both ends: the game's pictures from the front, the question's
// from the back, and what is left between them has to be the flash.
TEST(ReplayGif, EachFrameIsThePngOfItsPictureAndTheDelaysAddUpToThePlay) {
  int ownTables = 0;
  for (const ScriptCase& c : scriptCases()) {
    SCOPED_TRACE(c.name);
    Folder folder;
    const std::string script = numbered(c.script);
    // The PNGs and the GIF come from one run, so they show the same pictures.
    const ToolRun run = replay(
        folder, script, "--png-dir '" + folder / "" + "' --gif '" + folder / "run.gif" + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    if (c.fromStart) {
      // The second run writes over the out file and the PNGs, but the first run's output is
      // already held in run.
      EXPECT_EQ(run.out, replay(folder, script, "--png-dir '" + folder / "" + "'").out)
          << "--gif changes what the run prints";
    }

    std::vector<std::string> before, question;
    for (const std::string& name : pngNames(script))
      (name[0] == 'q' ? question : before).push_back(name);
    const auto played = distinctPictures(folder, before);
    const auto asked = distinctPictures(folder, question);
    bool loops = false;
    const std::vector<Frame> frames = decodeGif(folder / "run.gif", loops);
    EXPECT_TRUE(loops);
    ASSERT_GE(frames.size(), played.size() + asked.size());

    // The game's pictures, then the gentle flash's fills, then the question's.
    std::size_t first = 0;
    while (!c.fromStart && first < frames.size() && frames[first].rgb != played.front()) ++first;
    // If the first picture was not found, first stands at the end and the test stops here. The
    // bound also keeps the indexes below in range and the unsigned subtraction for fills from
    // wrapping.
    ASSERT_LE(first + played.size() + asked.size(), frames.size());
    // The pictures are compared inside EXPECT_TRUE, as EXPECT_EQ would print their bytes when they
    // differ.
    for (std::size_t i = 0; i < played.size(); ++i)
      EXPECT_TRUE(frames[first + i].rgb == played[i]) << "frame " << first + i << " is not its PNG";
    const std::size_t flashEnd = frames.size() - asked.size();
    for (std::size_t i = 0; i < asked.size(); ++i)
      EXPECT_TRUE(frames[flashEnd + i].rgb == asked[i]) << "question frame " << i;
    // With 25 frames, 19 of them played from the first on and 4 asked, 2 are left for the flash.
    const std::size_t fills = flashEnd - first - played.size();
    if (asked.empty()) {
      EXPECT_EQ(fills, 0u);
    } else {
      // 45 fills of 25 ms, at most one each half second, none of a saturated red.
      EXPECT_GE(fills, 2u);
      // The flash lasts 45 * 25 = 1125 ms, which touches three half seconds, those from 0, 500 and
      // 1000 ms.
      EXPECT_LE(fills, 3u);
      for (std::size_t i = first + played.size(); i < flashEnd; ++i) {
        // The top left pixel stands for the whole fill.
        const std::uint8_t* corner = frames[i].rgb.data();
        const int sum = corner[0] + corner[1] + corner[2];
        // A fill is too red when red makes up four fifths of the sum or more: 170, 0, 0 gives 850
        // against 680 and fails, 170, 85, 85 gives 850 against 1360 and passes. Black would meet 0
        // >= 0, hence the test of the sum.
        EXPECT_FALSE(sum > 0 && corner[0] * 5 >= sum * 4) << "a red fill at frame " << i;
      }
    }

    long long hundredths = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      // Many viewers play a delay below 2 hundredths much more slowly than it says.
      EXPECT_GE(frames[i].delayHundredths, 2) << "frame " << i;
      ownTables += frames[i].ownTable ? 1 : 0;
      hundredths += frames[i].delayHundredths;
    }
    // Half a hundredth is the rounding of one total, so the roundings of single frames may not add
    // up: 4925 ms may come out as 492 or 493 hundredths, but no further off.
    EXPECT_LE(std::llabs(hundredths * 10 - c.shownMs), 5) << hundredths << " hundredths";
  }
  // Counted over all the scripts, since not every one of them has to need such a table.
  EXPECT_GT(ownTables, 0) << "no frame with colours past the shared table was checked";
}

TEST(ReplayGif, PlaysOnceWhenAskedAndTheSameRunGivesTheSameBytes) {
  Folder folder;
  const std::string script = "start right\nframes 5\n";
  for (const char* file : {"a.gif", "b.gif"})
    ASSERT_EQ(replay(folder, script, "--gif '" + folder / file + "'").status, 0);
  EXPECT_EQ(readText(folder / "a.gif"), readText(folder / "b.gif"));
  ASSERT_EQ(replay(folder, script, "--gif-once --gif '" + folder / "once.gif" + "'").status, 0);
  // Set to true beforehand, so that false below can only come from the decoder having read the
  // file.
  bool loops = true;
  EXPECT_FALSE(decodeGif(folder / "once.gif", loops).empty());
  EXPECT_FALSE(loops);
}

// Each case has to end with status 2 and a single line holding the given words. The long script
// has 8 lines of 5000 pairs, which is 80000 keys.
TEST(ReplayGif, RefusesWhatItCannotWriteWithOneLine) {
  Folder folder;
  // A question typed at for ever: a frame a key, past the frames a GIF may hold.
  const std::string typedAtLength =
      "start right\nframes 1000\n" + repeated("press" + repeated(" x backspace", 5000) + "\n", 8);
  struct Refusal {
    const char* name;
    std::string script, options, words;
  } refusals[] = {
      {"the frame cap", typedAtLength, "--gif '" + folder / "long.gif" + "'",
       std::to_string(GifRecording::frameCap) + " frames"},
      {"--gif without a file", "start\n", "--gif", "--gif needs a file name"},
      {"--gif with an empty name", "start\n", "--gif ''", "--gif needs a file name"},
      {"--gif-once alone", "start\n", "--gif-once", "--gif-once needs --gif"},
      {"a folder that is not there", "start right\nframes 2\n",
       "--gif '" + folder / "none/x.gif" + "'", "cannot write"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    const ToolRun run = replay(folder, r.script, r.options);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(r.words), std::string::npos) << run.err;
    // The first line end has to be the last character. An empty text would pass this check, but
    // not the search for the words above.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line: " << run.err;
  }
  // Only the frame cap's case writes to this name, and it fails after frames were made, so a file
  // begun and not removed would be found here.
  EXPECT_NE(access((folder / "long.gif").c_str(), F_OK), 0) << "a GIF left by a refused run";
}

TEST(GifEncoder, RefusesAFramePastTheByteCap) {
  // Noise compresses to nothing less than itself.
  std::vector<std::uint8_t> noise(pictureBytes);
  // A fixed start gives the same noise in each run; the product wraps at 32 bits, as unsigned
  // numbers do.
  std::uint32_t state = 1;
  for (std::uint8_t& byte : noise) {
    state = state * 1103515245u + 12345u;
    // The top four bits pick one of 16 palette entries. The low bits of such a generator repeat
    // after a few steps, which would compress well and might stay under the cap.
    byte = snake40::egaPalette[state >> 28].red;
  }
  snake40::GifEncoder encoder(width, height, {}, true, 100000);
  std::string why;
  // A refusal alone could have other causes, so the flag and the cap's number in the message are
  // checked too.
  EXPECT_FALSE(encoder.addFrame(noise.data(), nullptr, {0, 0, width, height}, 10, why));
  EXPECT_TRUE(encoder.overByteCap());
  EXPECT_NE(why.find("100000 bytes"), std::string::npos) << why;
}

TEST(GifClock, DelaysAreTheRoundedRunningTotalsAndShortPicturesMergeWithTheNext) {
  // Four pictures of 25 ms end at 25, 50, 75 and 100 ms, rounded to 3, 5, 8 and 10 hundredths, so
  // the delays are 3, 2, 3, 2. In 10, 100, 4 the first would get only 1, so the second takes all
  // 11, and the last adds nothing. A last picture may keep a delay of 1, having no next one, and a
  // sole picture is kept even at 0.
  struct Case {
    std::vector<int> shownMs;
    std::vector<long long> delays;  // -1: given to the next picture
  } cases[] = {
      {{100, 100, 100}, {10, 10, 10}}, {{25, 25, 25, 25}, {3, 2, 3, 2}},
      {{10, 100, 4}, {-1, 11, -1}},    {{4, 4}, {-1, 1}},
      {{1000, 2}, {100, -1}},          {{0}, {0}},
  };
  for (const Case& c : cases) {
    // Each case needs a new clock, as the running total is carried from picture to picture.
    snake40::replay::GifClock clock;
    std::vector<long long> delays;
    for (std::size_t i = 0; i < c.shownMs.size(); ++i) {
      // The time a picture was shown is added before it is ended. The two arguments tell whether
      // it is the last and whether it is the first.
      clock.nowMs += c.shownMs[i];
      delays.push_back(clock.endPicture(i + 1 == c.shownMs.size(), i == 0));
    }
    EXPECT_EQ(delays, c.delays);
  }
}

}  // namespace
