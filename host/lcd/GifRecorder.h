#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/lcd/GifWriter.h"
#include "host/lcd/LcdImage.h"
#include "platform/Clock.h"

namespace r50::lcd {

// Records what the LCD shows as an animated GIF, one frame per presented screen with the device
// time it stayed on (see GifWriter), from start until stop. The headless runner records a whole
// run; the window records between its Start and Stop Recording commands.
//
// Presentations come from the firmware's graphics on a task thread, which must never wait on the
// host's allocator: there a frame is only copied into one of a few buffers made in advance, and
// a thread of the recorder's own encodes it. When every buffer is full the presentation waits for
// the encoder, so no frame is ever lost and a run in virtual time records the same file every
// time.
class GifRecorder {
 public:
  static constexpr int kBuffers = 8;

  // Creates the file and starts with the picture the LCD shows now. Null, with the reason in
  // `error`, when the file cannot be created.
  static std::unique_ptr<GifRecorder> start(LcdImage& lcd, const platform::Clock& clock,
                                            const std::string& path, std::string* error);
  // Stops the recording if it still runs.
  ~GifRecorder();
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  // Ends the recording now (device time), writes what is left and closes the file. False, with
  // the reason in `error`, when the file could not be written completely. Only the first call
  // does anything.
  bool stop(std::string* error);

  const std::string& path() const { return path_; }
  // Frames in the file and hundredths of a second they last; final once stopped.
  int framesWritten() const { return writer_.framesWritten(); }
  std::uint64_t hundredthsWritten() const { return writer_.delayWritten(); }

 private:
  GifRecorder(LcdImage& lcd, const platform::Clock& clock, std::string path);
  // On the presenting thread: copies the frame into a free buffer.
  void take(const std::uint8_t* pixels, const std::uint32_t* palette);
  // The encoder's thread.
  void encode();

  struct Buffer {
    std::uint8_t pixels[platform::LcdPanel::kFrameBytes];
    std::uint32_t palette[LcdImage::kLevels];
    std::uint32_t atMs;
  };

  LcdImage& lcd_;
  const platform::Clock& clock_;
  const std::string path_;
  const std::uint32_t startMs_;
  GifWriter writer_;
  std::unique_ptr<Buffer[]> buffers_;
  std::mutex mutex_;
  std::condition_variable filled_;
  std::condition_variable emptied_;
  int first_ = 0;  // the oldest full buffer
  int count_ = 0;  // full buffers
  bool ending_ = false;
  bool stopped_ = false;
  std::thread encoder_;
};

}  // namespace r50::lcd
