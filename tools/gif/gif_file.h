// gif_file.h -- animated GIF files, written with giflib
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct GifFileType;

namespace snake40 {

// Pixels from left to right and top to bottom, the right and bottom ends not in it.
struct GifRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// An animation of width x height RGB pixels (three bytes a pixel, red first),
// built frame by frame in memory. Each frame writes only its rectangle over
// the frames before it; inside it, the pixels that keep their colour are left
// transparent, which costs next to nothing. The bytes depend on the frames
// alone, so the same frames always give the same file.
class GifEncoder {
 public:
  // commonColours (at most 255) go into the global colour table, which every
  // frame that uses only them shares; a frame with other colours carries its
  // own table. With loops, the animation starts again after its last frame.
  // The file may grow to byteCap bytes: a frame that would pass it is refused.
  GifEncoder(int width, int height, const std::vector<std::uint32_t>& commonColours, bool loops,
             std::size_t byteCap);
  ~GifEncoder();
  GifEncoder(const GifEncoder&) = delete;
  GifEncoder& operator=(const GifEncoder&) = delete;

  // Adds a frame shown for delayHundredths (0 to 65535): canvas is the whole
  // picture after it, before the whole picture after the frame before it
  // (null for the first), which differ only inside rect. An empty rect gives a
  // frame that changes nothing. Colours are packed red lowest, blue at bit 16.
  // Returns false, with why set, when giflib refuses or the byte cap is passed.
  bool addFrame(const std::uint8_t* canvas, const std::uint8_t* before, GifRect rect,
                int delayHundredths, std::string& why);

  // Ends the file and hands its bytes over; false with why when it cannot.
  bool finish(std::vector<std::uint8_t>& bytes, std::string& why);

  // Whether the last refusal was the byte cap's.
  bool overByteCap() const { return overCap_; }

 private:
  static int put(GifFileType* gif, const std::uint8_t* bytes, int length);
  bool start(std::string& why);
  bool failed(const char* what, std::string& why);

  int width_, height_;
  std::vector<std::uint32_t> common_;
  std::unordered_map<std::uint32_t, std::uint8_t> commonIndex_;
  bool loops_;
  std::size_t byteCap_;
  GifFileType* gif_ = nullptr;
  int error_ = 0;
  bool overCap_ = false;
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint8_t> line_;
};

}  // namespace snake40
