// replay_gif.cpp -- a script's run as an animated GIF, timed as --play shows it
#include "replay/replay_gif.h"

#include <cstring>

#include "app/playback.h"
#include "devices/common/window_fit.h"
#include "gif/gif_file.h"
#include "platform/ega_palette.h"
#include "platform/printable.h"
#include "png/png_file.h"
#include "screen/text_screen.h"

namespace snake40::replay {

namespace {

// Records a scripted run as a GIF. wait passes each wait to the script's device, then show puts
// the drawn picture on a clock that runs on the script's durations. When the picture changes,
// endShown gives the old one its delay in hundredths and holds it back, so that an equal picture
// after it can be merged; writeHeld sends it to writeFrame, which scales the changed part and
// hands it to the encoder. write comes last: it flushes the shown and held pictures, finishes the
// file and saves it.
constexpr std::size_t pictureBytes = std::size_t{pixelWidth} * pixelHeight;
constexpr int maxDelayHundredths = 65535;

std::uint32_t packed(Rgb colour) {
  return static_cast<std::uint32_t>(colour.red) | static_cast<std::uint32_t>(colour.green) << 8 |
         static_cast<std::uint32_t>(colour.blue) << 16;
}

// The colours nearly every frame uses: the palette, and each colour mixed
// with black above or below it at every share the rows are mixed by.
std::vector<std::uint32_t> commonColours(const PictureScale& scale) {
  std::vector<std::uint32_t> colours;
  for (const Rgb& colour : egaPalette) colours.push_back(packed(colour));
  std::vector<int> shares;
  for (const Tap& row : scale.rows) {
    if (row.share == 0) continue;
    bool known = false;
    for (int share : shares) known = known || share == row.share;
    if (!known) shares.push_back(row.share);
  }
  const Tap across{};
  for (int share : shares) {
    const Tap down{0, 1, share};
    // Each share adds 30 colours, two for each index but 0, since black mixed with black stays
    // black. What passes the encoder's 255 is left out there.
    for (int colour = 1; colour < 16; ++colour) {
      colours.push_back(packed(mixPixels(colour, colour, 0, 0, across, down)));
      colours.push_back(packed(mixPixels(0, 0, colour, colour, across, down)));
    }
  }
  return colours;
}

// The picture pixels that differ between two pictures; empty when none do.
PixelRegion changedPixels(const std::uint8_t* a, const std::uint8_t* b) {
  // Starts inside out, so that the first differing row sets every edge; when no row differs, left
  // stays past right and an empty region is returned.
  PixelRegion changed{pixelWidth, 0, pixelHeight, 0};
  for (int y = 0; y < pixelHeight; ++y) {
    const std::uint8_t* rowA = a + y * pixelWidth;
    const std::uint8_t* rowB = b + y * pixelWidth;
    if (std::memcmp(rowA, rowB, pixelWidth) == 0) continue;
    // The rows are known to differ, so both scans stop at a differing pixel without a bounds
    // check.
    int left = 0, right = pixelWidth;
    while (rowA[left] == rowB[left]) ++left;
    while (rowA[right - 1] == rowB[right - 1]) --right;
    if (left < changed.left) changed.left = left;
    if (right > changed.right) changed.right = right;
    if (y < changed.top) changed.top = y;
    changed.bottom = y + 1;
  }
  return changed.left < changed.right ? changed : PixelRegion{};
}

}  // namespace

// Rounds the running time, not each duration, so rounding errors do not add up. A return of -1
// leaves startHundredths alone, and the next picture inherits the time: one that ends at 14 ms (1
// hundredth) is refused, and the next, ending at 30 ms, gets 3. The last picture may have 1, or
// even 0 when nothing came before it.
std::int64_t GifClock::endPicture(bool last, bool firstPicture) {
  const std::int64_t end = (nowMs + 5) / 10;
  const std::int64_t delay = end - startHundredths;
  // Browsers stretch a delay under two hundredths to ten.
  if (delay < 2 && !(last && (delay > 0 || firstPicture))) return -1;
  startHundredths = end;
  return delay;
}

GifRecording::GifRecording(ScriptedDevice& script, ScriptWatcher& dumps, bool loops)
    : script_(script), dumps_(dumps) {
  // The scale comes first: commonColours reads the mixing shares from its rows.
  setScale(scale_, fitPicture(width, height));
  encoder_ = std::make_unique<GifEncoder>(width, height, commonColours(scale_), loops, byteCap);
  shown_.resize(pictureBytes);
  held_.resize(pictureBytes);
  written_.resize(pictureBytes);
  canvas_.resize(std::size_t{width} * height * 3);
  before_.resize(canvas_.size());
  script_.setWatcher(this);
}

GifRecording::~GifRecording() {
  script_.setWatcher(nullptr);
}

void GifRecording::stop(const std::string& why) {
  error_ = "snake40-replay: " + why;
  throw RunEnded{2};
}

bool GifRecording::wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) {
  // Kept for ranOut, so the picture must outlive this call.
  lastPicture_ = &picture;
  const bool endedByKey = script_.wait(kind, durationMs, picture, queue);
  // The script's device shows no pixels: the cells are drawn for the frame.
  drawPixels();
  const bool shown = showsFlashFill(flash_, FlashForm::gentle, kind, durationMs, picture);
  switch (kind) {
    case WaitKind::startPause:
      show(picture, endedByKey ? PlaybackDevice::startEndedByKeyMs : durationMs);
      break;
    case WaitKind::framePause:
      show(picture, durationMs);
      break;
    case WaitKind::flashFill:
      // A fill the gentle flash leaves unseen is waited through on the picture before it.
      if (shown)
        show(picture, durationMs);
      else
        clock_.nowMs += durationMs > 0 ? durationMs : 0;
      break;
    case WaitKind::keyWait:
      show(picture, PlaybackDevice::typedKeyMs);
      break;
  }
  return endedByKey;
}

void GifRecording::ranOut() {
  if (lastPicture_ == nullptr) return;
  drawPixels();
  show(*lastPicture_, PlaybackDevice::lastPictureMs);
}

void GifRecording::show(const Picture& picture, int durationMs) {
  if (!showing_ || std::memcmp(shown_.data(), picture.pixels, pictureBytes) != 0) {
    // The old picture ends before nowMs moves on, so its time stops where the new one's begins; an
    // equal picture just runs longer.
    if (showing_) endShown(false);
    std::memcpy(shown_.data(), picture.pixels, pictureBytes);
    showing_ = true;
  }
  clock_.nowMs += durationMs > 0 ? durationMs : 0;
}

void GifRecording::endShown(bool last) {
  const std::int64_t delay = clock_.endPicture(last, !holding_ && framesWritten_ == 0);
  // Too short to be shown: the next picture takes its time.
  if (delay < 0) return;
  // Equal pictures meet here when one between them was too short: A for 3 hundredths, B for 1,
  // then A for 4 gives A a delay of 3 + (1 + 4) = 8 and no second frame.
  if (holding_ && std::memcmp(held_.data(), shown_.data(), pictureBytes) == 0) {
    heldHundredths_ += delay;
    return;
  }
  if (holding_) writeHeld();
  std::memcpy(held_.data(), shown_.data(), pictureBytes);
  heldHundredths_ = delay;
  holding_ = true;
}

void GifRecording::writeHeld() {
  // A delay past what a frame holds goes on in frames that change nothing.
  std::int64_t left = heldHundredths_;
  // Takes at most 65535 off left at a time: 150000 hundredths become frames of 65535, 65535 and
  // 18930.
  const auto part = [&] {
    const std::int64_t now = left < maxDelayHundredths ? left : maxDelayHundredths;
    left -= now;
    return static_cast<int>(now);
  };
  writeFrame(held_.data(), part());
  while (left > 0) writeFrame(held_.data(), part());
  holding_ = false;
}

void GifRecording::writeFrame(const std::uint8_t* pixels, int delayHundredths) {
  if (framesWritten_ == frameCap)
    stop("--gif: the run makes more than " + std::to_string(frameCap) +
         " frames, the most a GIF may hold");
  const bool first = framesWritten_ == 0;
  const PixelRegion region =
      first ? wholeFit(scale_) : regionShowing(scale_, changedPixels(pixels, written_.data()));
  const std::size_t stride = std::size_t{width} * 3;
  const auto copyRegion = [&](std::vector<std::uint8_t>& to,
                              const std::vector<std::uint8_t>& from) {
    for (int y = region.top; y < region.bottom; ++y) {
      const std::size_t at =
          static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(region.left) * 3;
      std::memcpy(to.data() + at, from.data() + at,
                  static_cast<std::size_t>(region.right - region.left) * 3);
    }
  };
  scaleRegion(pixels, scale_, region, rgbSink(canvas_.data(), static_cast<std::ptrdiff_t>(stride)));
  // Only the pixels whose colour changed go into the frame's rectangle.
  GifRect rect{width, height, 0, 0};
  for (int y = region.top; y < region.bottom; ++y) {
    const std::uint8_t* now = canvas_.data() + static_cast<std::size_t>(y) * stride;
    const std::uint8_t* was = before_.data() + static_cast<std::size_t>(y) * stride;
    int left = region.left, right = region.right;
    while (left < right && (!first && std::memcmp(now + left * 3, was + left * 3, 3) == 0)) ++left;
    // Rows without a change end here, so the scan from the right needs no bound: it stops at the
    // differing pixel at left.
    if (left == right) continue;
    while (!first && std::memcmp(now + (right - 1) * 3, was + (right - 1) * 3, 3) == 0) --right;
    if (left < rect.left) rect.left = left;
    if (right > rect.right) rect.right = right;
    if (y < rect.top) rect.top = y;
    rect.bottom = y + 1;
  }
  std::string why;
  if (!encoder_->addFrame(canvas_.data(), first ? nullptr : before_.data(), rect, delayHundredths,
                          why))
    stop(encoder_->overByteCap() ? "--gif: " + why + ", the most a GIF may hold" : why);
  // Only after addFrame, which compares the two. Outside the region they already agree, so this
  // makes before_ equal to canvas_ for the next frame.
  copyRegion(before_, canvas_);
  std::memcpy(written_.data(), pixels, pictureBytes);
  ++framesWritten_;
}

bool GifRecording::write(const std::string& path, std::string& why) {
  try {
    // The shown picture goes first: endShown may add its time to the held one or take its place,
    // and writeHeld then sends what is still held.
    if (showing_) endShown(true);
    if (holding_) writeHeld();
  } catch (const RunEnded&) {
    why = error_;
    return false;
  }
  std::vector<std::uint8_t> bytes;
  std::string failure;
  if (!encoder_->finish(bytes, failure)) {
    why = "snake40-replay: " +
          (encoder_->overByteCap() ? "--gif: " + failure + ", the most a GIF may hold" : failure);
    return false;
  }
  if (!writeFileBytes(path, bytes, failure)) {
    why = "snake40-replay: " + printable(failure);  // the path is the user's text
    return false;
  }
  return true;
}

}  // namespace snake40::replay
