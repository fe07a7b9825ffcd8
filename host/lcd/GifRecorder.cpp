/*
 * Records presented LCD frames into a ring of kBuffers buffers allocated once, and encodes them on
 * a thread of its own. start opens the GIF writer, launches the encoder and only then installs the
 * frame listener, whose first call hands over the current picture. take, on the presenting thread,
 * fills the slot count_ places after first_ and waits on emptied_ while all are full; encode
 * drains from first_ and signals emptied_. stop removes the listener, sets ending_, joins the
 * encoder once it has emptied every buffer, then finishes the file.
 */
#include "host/lcd/GifRecorder.h"

#include <cstring>

namespace r50::lcd {

GifRecorder::GifRecorder(LcdImage& lcd, const platform::Clock& clock, std::string path)
    : lcd_(lcd),
      clock_(clock),
      path_(std::move(path)),
      startMs_(clock.milliseconds()),
      buffers_(new Buffer[kBuffers]) {}

std::unique_ptr<GifRecorder> GifRecorder::start(LcdImage& lcd, const platform::Clock& clock,
                                                const std::string& path, std::string* error) {
  std::unique_ptr<GifRecorder> recorder(new GifRecorder(lcd, clock, path));
  if (!recorder->writer_.open(path, error)) {
    // Marked stopped so the destructor's stop neither clears a listener nor finishes a writer that
    // never opened.
    recorder->stopped_ = true;
    return nullptr;
  }
  recorder->encoder_ = std::thread([r = recorder.get()] { r->encode(); });
  // The LCD hands over the picture it shows now, then every frame presented after it.
  lcd.setFrameListener(
      [r = recorder.get()](const std::uint8_t* pixels, const std::uint32_t* palette) {
        r->take(pixels, palette);
      });
  return recorder;
}

GifRecorder::~GifRecorder() {
  stop(nullptr);
}

void GifRecorder::take(const std::uint8_t* pixels, const std::uint32_t* palette) {
  std::unique_lock lock(mutex_);
  emptied_.wait(lock, [this] { return count_ < kBuffers; });
  Buffer& buffer = buffers_[(first_ + count_) % kBuffers];
  std::memcpy(buffer.pixels, pixels, sizeof buffer.pixels);
  std::memcpy(buffer.palette, palette, sizeof buffer.palette);
  buffer.atMs = clock_.milliseconds() - startMs_;
  ++count_;
  filled_.notify_one();
}

void GifRecorder::encode() {
  std::unique_lock lock(mutex_);
  while (true) {
    filled_.wait(lock, [this] { return count_ > 0 || ending_; });
    // Returns only when ending with no buffer left, so every frame taken before stop reaches the
    // writer.
    if (count_ == 0) return;
    const Buffer& buffer = buffers_[first_];
    // The buffer is the encoder's until it is counted free again.
    lock.unlock();
    writer_.add(buffer.pixels, buffer.palette, buffer.atMs);
    lock.lock();
    first_ = (first_ + 1) % kBuffers;
    --count_;
    emptied_.notify_one();
  }
}

bool GifRecorder::stop(std::string* error) {
  if (stopped_) return true;
  stopped_ = true;
  // No frame arrives after this; one being presented has been handed over already.
  lcd_.setFrameListener({});
  const std::uint32_t endMs = clock_.milliseconds() - startMs_;
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  filled_.notify_one();
  if (encoder_.joinable()) encoder_.join();
  return writer_.finish(endMs, error);
}

}  // namespace r50::lcd
