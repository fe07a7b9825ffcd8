#include "host/lcd/GifWriter.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace r50::lcd {

namespace {

ColorMapObject* colourMap(const std::array<std::uint32_t, GifWriter::kLevels>& palette) {
  GifColorType colours[GifWriter::kLevels];
  for (int i = 0; i < GifWriter::kLevels; ++i) {
    colours[i].Red = static_cast<GifByteType>(palette[i] >> 16);
    colours[i].Green = static_cast<GifByteType>(palette[i] >> 8);
    colours[i].Blue = static_cast<GifByteType>(palette[i]);
  }
  return GifMakeMapObject(GifWriter::kLevels, colours);
}

// The smallest rectangle holding every pixel that differs between two pictures; empty (width 0)
// when they are the same.
struct Box {
  int left = 0, top = 0, width = 0, height = 0;
};
Box changedBox(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after) {
  int left = GifWriter::kWidth, right = -1, top = GifWriter::kHeight, bottom = -1;
  for (int y = 0; y < GifWriter::kHeight; ++y) {
    const std::uint8_t* a = before.data() + y * GifWriter::kWidth;
    const std::uint8_t* b = after.data() + y * GifWriter::kWidth;
    if (std::memcmp(a, b, GifWriter::kWidth) == 0) continue;
    top = std::min(top, y);
    bottom = y;
    int x = 0;
    while (a[x] == b[x]) ++x;
    left = std::min(left, x);
    int last = GifWriter::kWidth - 1;
    while (a[last] == b[last]) --last;
    right = std::max(right, last);
  }
  if (bottom < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

GifWriter::~GifWriter() {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

bool GifWriter::open(const std::string& path, std::string* error) {
  // Made as any other file the program writes, readable as the user's umask allows.
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0) {
    if (error != nullptr) *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  int code = 0;
  gif_ = EGifOpenFileHandle(file, &code);
  if (gif_ == nullptr) {
    ::close(file);
    if (error != nullptr) *error = "cannot write " + path + ": " + GifErrorString(code);
    return false;
  }
  EGifSetGifVersion(gif_, true);
  path_ = path;
  return true;
}

void GifWriter::fail(const char* what) {
  if (!error_.empty()) return;
  const char* reason = gif_ != nullptr ? GifErrorString(gif_->Error) : nullptr;
  error_ = "cannot write " + path_ + ": " + what;
  if (reason != nullptr) error_ += std::string(" (") + reason + ")";
}

void GifWriter::add(const std::uint8_t* pixels, const std::uint32_t* palette, std::uint32_t atMs) {
  Picture picture;
  picture.indices.resize(kWidth * kHeight);
  for (int i = 0; i < kWidth * kHeight / 2; ++i) {
    picture.indices[2 * i] = pixels[i] >> 4;
    picture.indices[2 * i + 1] = pixels[i] & 0x0F;
  }
  std::copy(palette, palette + kLevels, picture.palette.begin());
  const std::uint64_t start = hundredths(atMs);
  if (hasPending_) {
    if (picture == pending_) return;  // the same screen again: it simply stays longer
    // A picture replaced within the hundredth it appeared in is never seen.
    if (start > pendingStart_) write(pending_, static_cast<std::uint32_t>(start - pendingStart_));
  }
  pending_ = std::move(picture);
  pendingStart_ = start;
  hasPending_ = true;
}

void GifWriter::write(const Picture& picture, std::uint32_t delay) {
  if (gif_ == nullptr || !error_.empty()) return;
  if (!started_) {
    globalPalette_ = picture.palette;
    ColorMapObject* map = colourMap(globalPalette_);
    const int result = EGifPutScreenDesc(gif_, kWidth, kHeight, 8, 0, map);
    GifFreeMapObject(map);
    if (result != GIF_OK) return fail("the screen description");
    // Loops for ever, as a screen recording shown on a page is expected to.
    static const GifByteType kNetscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kLoop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif_, sizeof kNetscape, kNetscape) != GIF_OK ||
        EGifPutExtensionBlock(gif_, sizeof kLoop, kLoop) != GIF_OK ||
        EGifPutExtensionTrailer(gif_) != GIF_OK) {
      return fail("the loop extension");
    }
    started_ = true;
  }
  while (true) {
    const std::uint32_t part = std::min(delay, kMaxDelay);
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = static_cast<int>(part);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) !=
        GIF_OK) {
      return fail("a frame's delay");
    }
    // Under the same colours only the changed part is written; new colours redraw everything.
    Box box{0, 0, kWidth, kHeight};
    if (hasShown_ && shown_.palette == picture.palette) {
      box = changedBox(shown_.indices, picture.indices);
      if (box.width == 0) box = {0, 0, 1, 1};  // a still continued: one unchanged pixel
    }
    ColorMapObject* local =
        picture.palette == globalPalette_ ? nullptr : colourMap(picture.palette);
    const int described =
        EGifPutImageDesc(gif_, box.left, box.top, box.width, box.height, false, local);
    if (local != nullptr) GifFreeMapObject(local);
    if (described != GIF_OK) return fail("a frame");
    for (int y = box.top; y < box.top + box.height; ++y) {
      // giflib takes the row as writable but leaves it as it is.
      auto* row = const_cast<GifPixelType*>(picture.indices.data() + y * kWidth + box.left);
      if (EGifPutLine(gif_, row, box.width) != GIF_OK) return fail("a frame's pixels");
    }
    shown_ = picture;
    hasShown_ = true;
    ++framesWritten_;
    delayWritten_ += part;
    delay -= part;
    if (delay == 0) return;
  }
}

bool GifWriter::finish(std::uint32_t endMs, std::string* error) {
  if (hasPending_) {
    const std::uint64_t end = hundredths(endMs);
    // The last picture is written even if it lasted less than a hundredth, unless the file
    // already shows something: a recording never ends up empty.
    if (end > pendingStart_ || framesWritten_ == 0) {
      write(pending_, static_cast<std::uint32_t>(end > pendingStart_ ? end - pendingStart_ : 0));
    }
    hasPending_ = false;
  }
  if (gif_ != nullptr) {
    int code = 0;
    if (!started_ && error_.empty()) error_ = "cannot write " + path_ + ": no frame was shown";
    if (EGifCloseFile(gif_, &code) != GIF_OK && error_.empty()) {
      error_ = "cannot write " + path_ + ": " + GifErrorString(code);
    }
    gif_ = nullptr;
  }
  if (!error_.empty() && error != nullptr) *error = error_;
  return error_.empty();
}

}  // namespace r50::lcd
