// gif_file.cpp -- animated GIF files, written with giflib's encoder
#include "gif/gif_file.h"

#include <gif_lib.h>

#include <cstddef>
#include <cstring>

namespace snake40 {

namespace {

// Builds an animated GIF in memory with giflib, frame by frame. The first addFrame, or finish when
// there was none, opens the file through start, which writes the global colour table and the loop;
// giflib then passes its output to put, which gathers it in bytes_ up to the byte cap. addFrame
// clips the rectangle, picks the global table or one of the frame's own, and writes unchanged
// pixels as a transparent index, for which both tables keep a place free. finish closes the file
// and swaps the bytes out.
constexpr int globalTableSize = 256;
constexpr int transparentInGlobal = globalTableSize - 1;
constexpr int maxDelayHundredths = 65535;

// Packs red lowest, the order commonColours come in, so that the result can be looked up in
// commonIndex_: bytes 1, 2, 3 give 0x030201.
std::uint32_t pixelAt(const std::uint8_t* rgb) {
  return static_cast<std::uint32_t>(rgb[0]) | static_cast<std::uint32_t>(rgb[1]) << 8 |
         static_cast<std::uint32_t>(rgb[2]) << 16;
}

GifColorType gifColour(std::uint32_t packed) {
  return GifColorType{static_cast<GifByteType>(packed), static_cast<GifByteType>(packed >> 8),
                      static_cast<GifByteType>(packed >> 16)};
}

// A colour table of `colours` and room for one more, the transparent index,
// in the smallest size giflib takes (a power of two).
ColorMapObject* makeTable(const std::vector<std::uint32_t>& colours, int size) {
  std::vector<GifColorType> entries(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < colours.size() && i < entries.size(); ++i)
    entries[i] = gifColour(colours[i]);
  return GifMakeMapObject(size, entries.data());
}

// The extra one is the transparent index: 1 colour needs 2 entries, 2 need 4, and 255 need 256.
int tableSizeFor(std::size_t colours) {
  int size = 2;
  while (static_cast<std::size_t>(size) < colours + 1) size *= 2;
  return size;
}

// Squared distance over the three channels; at most 3 * 255 * 255 = 195075, well inside an int.
int distance(std::uint32_t a, std::uint32_t b) {
  int sum = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>(a >> shift & 255) - static_cast<int>(b >> shift & 255);
    sum += d * d;
  }
  return sum;
}

}  // namespace

GifEncoder::GifEncoder(int width, int height, const std::vector<std::uint32_t>& commonColours,
                       bool loops, std::size_t byteCap)
    : width_(width), height_(height), loops_(loops), byteCap_(byteCap) {
  for (std::uint32_t colour : commonColours) {
    // Stopping at 255 colours leaves index 255 to transparency. A repeated colour fails to emplace
    // and is not pushed, so common_ and commonIndex_ stay in step.
    if (common_.size() == transparentInGlobal) break;
    if (commonIndex_.emplace(colour, static_cast<std::uint8_t>(common_.size())).second)
      common_.push_back(colour);
  }
  line_.resize(static_cast<std::size_t>(width));
}

GifEncoder::~GifEncoder() {
  // Closing may still write through put; bytes_ is alive for that, since members are destroyed
  // after this body.
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

// giflib's write callback; UserData is the encoder that start gave to EGifOpen. A write is taken
// whole or not at all: with a cap of 100 and 98 bytes held, 2 more fit, while 3 set overCap_ and
// return 0, a short count that giflib reports as an error.
int GifEncoder::put(GifFileType* gif, const std::uint8_t* bytes, int length) {
  auto* self = static_cast<GifEncoder*>(gif->UserData);
  if (length < 0 || self->bytes_.size() + static_cast<std::size_t>(length) > self->byteCap_) {
    self->overCap_ = true;
    return 0;
  }
  self->bytes_.insert(self->bytes_.end(), bytes, bytes + length);
  return length;
}

bool GifEncoder::failed(const char* what, std::string& why) {
  const int error = gif_ != nullptr ? gif_->Error : error_;
  if (overCap_)
    why = "the file would pass " + std::to_string(byteCap_) + " bytes";
  else
    why = std::string("giflib: ") + what + ": " +
          (GifErrorString(error) ? GifErrorString(error) : "error");
  return false;
}

bool GifEncoder::start(std::string& why) {
  gif_ = EGifOpen(this, put, &error_);
  if (gif_ == nullptr) return failed("cannot start the file", why);
  // Must come before the screen descriptor, since the version is written ahead of it; the
  // extensions used here belong to GIF89a.
  EGifSetGifVersion(gif_, true);
  ColorMapObject* table = makeTable(common_, globalTableSize);
  const int written =
      table != nullptr ? EGifPutScreenDesc(gif_, width_, height_, 8, 0, table) : GIF_ERROR;
  // giflib keeps its own copy of the table, so this one is freed whether or not the write
  // succeeded.
  GifFreeMapObject(table);
  if (written == GIF_ERROR) return failed("cannot write the screen", why);
  if (loops_) {
    // The Netscape extension that browsers read: play again, without end.
    static const GifByteType netscape[] = "NETSCAPE2.0";
    static const GifByteType forever[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 11, netscape) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 3, forever) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif_) == GIF_ERROR)
      return failed("cannot write the loop", why);
  }
  return true;
}

bool GifEncoder::addFrame(const std::uint8_t* canvas, const std::uint8_t* before, GifRect rect,
                          int delayHundredths, std::string& why) {
  if (gif_ == nullptr && !start(why)) return false;
  if (rect.left < 0) rect.left = 0;
  if (rect.top < 0) rect.top = 0;
  if (rect.right > width_) rect.right = width_;
  if (rect.bottom > height_) rect.bottom = height_;
  // A frame that changes nothing still needs a pixel: one transparent one.
  const bool empty = rect.left >= rect.right || rect.top >= rect.bottom;
  if (empty) {
    if (before == nullptr) {
      why = "the first frame must show the picture";
      return false;
    }
    rect = GifRect{0, 0, 1, 1};
  }
  const auto stride = static_cast<std::size_t>(width_) * 3;
  const auto offset = [&](int x, int y) {
    return static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3;
  };
  const auto unchanged = [&](int x, int y) {
    return empty ||
           (before != nullptr && std::memcmp(canvas + offset(x, y), before + offset(x, y), 3) == 0);
  };

  // The frame's colours: the global table's when it holds them all, else a
  // table of the frame's own.
  std::vector<std::uint32_t> own;
  std::unordered_map<std::uint32_t, std::uint8_t> ownIndex;
  bool needsOwn = false;
  for (int y = rect.top; y < rect.bottom && !needsOwn; ++y)
    for (int x = rect.left; x < rect.right; ++x)
      if (!unchanged(x, y) && commonIndex_.count(pixelAt(canvas + offset(x, y))) == 0) {
        needsOwn = true;
        break;
      }
  int transparent = transparentInGlobal;
  ColorMapObject* table = nullptr;
  if (needsOwn) {
    std::vector<std::uint32_t> extra;  // colours past the room of a table, drawn in the nearest
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.left; x < rect.right; ++x) {
        if (unchanged(x, y)) continue;
        const std::uint32_t colour = pixelAt(canvas + offset(x, y));
        if (ownIndex.count(colour) != 0) continue;
        // Indices 0 to 254 are for colours, so that own.size(), at most 255, is still free as the
        // transparent index.
        if (own.size() < globalTableSize - 1) {
          ownIndex.emplace(colour, static_cast<std::uint8_t>(own.size()));
          own.push_back(colour);
        } else {
          extra.push_back(colour);
          // A placeholder, so that a repeat of the colour is not queued twice; the loop below
          // replaces it with the index of the nearest colour.
          ownIndex.emplace(colour, 0);
        }
      }
    for (std::uint32_t colour : extra) {
      std::size_t best = 0;
      for (std::size_t i = 1; i < own.size(); ++i)
        if (distance(own[i], colour) < distance(own[best], colour)) best = i;
      ownIndex[colour] = static_cast<std::uint8_t>(best);
    }
    transparent = static_cast<int>(own.size());
    table = makeTable(own, tableSizeFor(own.size()));
    if (table == nullptr) return failed("cannot make a colour table", why);
  }

  GraphicsControlBlock control{};
  // Each frame stays in place, which is what lets the next one's transparent pixels show it.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delayHundredths < 0                    ? 0
                      : delayHundredths > maxDelayHundredths ? maxDelayHundredths
                                                             : delayHundredths;
  // With no earlier picture no pixel counts as unchanged, so no index needs to be transparent.
  control.TransparentColor = before != nullptr ? transparent : NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  // giflib 5.2 drops its copy of the last frame's own table, unfreed, when
  // a frame has none: it is given back here.
  if (table == nullptr && gif_->Image.ColorMap != nullptr) {
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
  bool written = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_ERROR &&
                 EGifPutImageDesc(gif_, rect.left, rect.top, rect.right - rect.left,
                                  rect.bottom - rect.top, false, table) != GIF_ERROR;
  GifFreeMapObject(table);
  const auto& index = needsOwn ? ownIndex : commonIndex_;
  for (int y = rect.top; y < rect.bottom && written; ++y) {
    GifPixelType* out = line_.data();
    // Runs of one colour are looked up once.
    std::uint32_t lastColour = ~0u;
    GifPixelType lastIndex = 0;
    for (int x = rect.left; x < rect.right; ++x) {
      if (unchanged(x, y)) {
        *out++ = static_cast<GifPixelType>(transparent);
        continue;
      }
      const std::uint32_t colour = pixelAt(canvas + offset(x, y));
      if (colour != lastColour) {
        lastColour = colour;
        // Cannot miss: the scans above either found every changed pixel's colour in commonIndex_
        // or put each one in ownIndex, extras included.
        lastIndex = index.at(colour);
      }
      *out++ = lastIndex;
    }
    written = EGifPutLine(gif_, line_.data(), rect.right - rect.left) != GIF_ERROR;
  }
  return written || failed("cannot write a frame", why);
}

bool GifEncoder::finish(std::vector<std::uint8_t>& bytes, std::string& why) {
  if (gif_ == nullptr && !start(why)) return false;
  int error = 0;
  const int closed = EGifCloseFile(gif_, &error);
  // The handle is given up on failure too, so the destructor does not close it again; failed then
  // reads error_, hence the copy below.
  gif_ = nullptr;
  if (closed == GIF_ERROR) {
    error_ = error;
    return failed("cannot end the file", why);
  }
  bytes.swap(bytes_);
  bytes_.clear();
  return true;
}

}  // namespace snake40
