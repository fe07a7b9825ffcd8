/*
 * Plays the unit's sample buffers through a Qt audio sink. The constructor picks a format the
 * default device takes, builds the converter and starts the sink reading from a WaveSource, whose
 * reads go to pull(). pull() paces frames by the steady clock and steps through the two buffers
 * with nextSample(). The device side fills buffers with write(), polls done() and blocks in
 * waitForEvent() until a buffer finishes or reset()/goSilent() signals; every piece of shared
 * state sits behind mutex_. An open or fatal sink error switches to silence, after which write()
 * refuses every buffer.
 */
#include "host/desktop/DesktopWaveOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ostream>

namespace r50::desktop {

// What the sink reads: always as much as it asks for.
class WaveSource final : public QIODevice {
 public:
  explicit WaveSource(DesktopWaveOutput& output) : output_(output) {}
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override {
    // The frames the clock allows now, plus whatever the base class holds, so the sink is only
    // offered what pull() would hand out.
    return static_cast<qint64>(output_.bytesDue()) + QIODevice::bytesAvailable();
  }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    if (maxSize <= 0) return 0;
    return static_cast<qint64>(
        output_.pull(reinterpret_cast<std::uint8_t*>(data), static_cast<std::size_t>(maxSize)));
  }
  // The device is opened read-only; any write is refused with -1.
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  DesktopWaveOutput& output_;
};

namespace {

// Kept so that other messages still reach the handler that was there before; installed once per
// process however many outputs are made.
QtMessageHandler previousHandler = nullptr;
bool handlerInstalled = false;

// The sound backend's own complaints about a missing sound server are replaced by the one line
// this output gives; everything else goes where it went before.
void dropSoundServerNoise(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
  if (message.startsWith(QLatin1String("PulseAudioService"))) return;
  if (previousHandler != nullptr) {
    previousHandler(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

// False for any sample format the converter has no encoding for; the constructor then goes silent.
bool encodingOf(QAudioFormat::SampleFormat format, SampleConverter::Encoding& encoding) {
  switch (format) {
    case QAudioFormat::UInt8:
      encoding = SampleConverter::Encoding::UInt8;
      return true;
    case QAudioFormat::Int16:
      encoding = SampleConverter::Encoding::Int16;
      return true;
    case QAudioFormat::Int32:
      encoding = SampleConverter::Encoding::Int32;
      return true;
    case QAudioFormat::Float:
      encoding = SampleConverter::Encoding::Float;
      return true;
    default:
      return false;
  }
}

}  // namespace

DesktopWaveOutput::DesktopWaveOutput(std::ostream& notices) : notices_(notices) {
  if (!handlerInstalled) {
    previousHandler = qInstallMessageHandler(&dropSoundServerNoise);
    handlerInstalled = true;
  }
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) {
    goSilent();
    return;
  }
  QAudioFormat format;
  format.setSampleRate(8000);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::UInt8);
  // A device that refuses the unit's own format gets its preferred one, converted.
  if (!device.isFormatSupported(format)) format = device.preferredFormat();
  SampleConverter::Encoding encoding{};
  if (!encodingOf(format.sampleFormat(), encoding)) {
    goSilent();
    return;
  }
  // The converter takes the chosen format's rate, channel count and encoding, whether the unit's
  // own or the device's preferred one.
  converter_ = SampleConverter(format.sampleRate(), format.channelCount(), encoding);
  sink_ = new QAudioSink(device, format);
  // About a tenth of a second between the unit and the loudspeaker.
  sink_->setBufferSize(format.bytesForDuration(100000));
  source_ = new WaveSource(*this);
  source_->open(QIODevice::ReadOnly);
  // Errors that arrive later, while playing, also switch to silence.
  QObject::connect(sink_, &QAudioSink::stateChanged, sink_, [this](QAudio::State) {
    const QAudio::Error error = sink_->error();
    if (error == QAudio::OpenError || error == QAudio::FatalError) goSilent();
  });
  sink_->start(source_);
  // start() can fail at once, before any state change reaches the handler above.
  const QAudio::Error error = sink_->error();
  if (error == QAudio::OpenError || error == QAudio::FatalError) goSilent();
}

DesktopWaveOutput::~DesktopWaveOutput() {
  // Stopped first, so that the sink no longer reads from source_, which is deleted after it.
  if (sink_ != nullptr) sink_->stop();
  delete sink_;
  delete source_;
}

void DesktopWaveOutput::goSilent() {
  // The notice is written outside the lock, and only once however often the sink fails.
  bool tell = false;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    silent_ = true;
    for (Buffer& buffer : buffers_) buffer.queued = false;
    order_[0] = order_[1] = -1;
    // Wakes any waitForEvent() caller, which then finds every buffer done.
    signalled_ = true;
    tell = !noticeGiven_;
    noticeGiven_ = true;
  }
  event_.notify_all();
  if (tell) notices_ << "r50emu: " << kNoDeviceMessage << "\n" << std::flush;
}

bool DesktopWaveOutput::isSilent() {
  std::lock_guard<std::mutex> guard(mutex_);
  return silent_;
}

bool DesktopWaveOutput::open() {
  return !isSilent();
}

bool DesktopWaveOutput::write(int index, const std::uint8_t* samples, std::size_t count) {
  if (index < 0 || index >= kBuffers) return false;
  std::lock_guard<std::mutex> guard(mutex_);
  if (silent_) return false;
  Buffer& buffer = buffers_[index];
  // Input longer than a buffer is cut: a count of 50000 keeps the first 40000 bytes.
  buffer.length = std::min(count, sizeof buffer.samples);
  std::memcpy(buffer.samples, samples, buffer.length);
  buffer.position = 0;
  // An empty buffer counts as done at once and never enters the play order.
  buffer.queued = buffer.length > 0;
  if (!buffer.queued) return true;
  // Behind whatever is queued already.
  if (order_[0] == -1 || order_[0] == index) {
    order_[0] = index;
  } else {
    order_[1] = index;
  }
  return true;
}

bool DesktopWaveOutput::done(int index) {
  if (index < 0 || index >= kBuffers) return true;
  std::lock_guard<std::mutex> guard(mutex_);
  return !buffers_[index].queued;
}

void DesktopWaveOutput::reset() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    for (Buffer& buffer : buffers_) buffer.queued = false;
    order_[0] = order_[1] = -1;
    signalled_ = true;
  }
  event_.notify_all();
}

void DesktopWaveOutput::close() {
  reset();
}

void DesktopWaveOutput::waitForEvent(platform::Sleeper&) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Wakes after 100 ms at most even without a signal; the flag is cleared either way.
  event_.wait_for(lock, std::chrono::milliseconds(100), [this] { return signalled_; });
  signalled_ = false;
}

std::uint8_t DesktopWaveOutput::nextSample() {
  // 128 is the midpoint of unsigned 8-bit samples, given when nothing is queued.
  if (order_[0] < 0) return 128;
  Buffer& buffer = buffers_[order_[0]];
  const std::uint8_t sample = buffer.samples[buffer.position++];
  ++pulled_;
  if (buffer.position >= buffer.length) {
    // Played: the audio thread may refill it.
    buffer.queued = false;
    // The second buffer, if any, moves up to play next.
    order_[0] = order_[1];
    order_[1] = -1;
    signalled_ = true;
    event_.notify_all();
  }
  return sample;
}

std::size_t DesktopWaveOutput::pull(std::uint8_t* bytes, std::size_t length) {
  const std::size_t frameBytes = converter_.bytesPerFrame();
  // Whole frames only; a remainder shorter than a frame is left unfilled.
  std::size_t frames = length / frameBytes;
  std::lock_guard<std::mutex> guard(mutex_);
  // Some sound servers take seconds of sound at once; what they hold can no longer be stopped.
  // The sink gets its frames as the clock plays them, a little ahead and no more.
  const auto now = std::chrono::steady_clock::now();
  // The clock starts at the first pull; until a frame is given, each pull restarts it.
  if (framesGiven_ == 0) firstPull_ = now;
  const double seconds = std::chrono::duration<double>(now - firstPull_).count();
  // At 8000 Hz, 0.5 s after the first pull, due is (0.5 + 0.1) * 8000 = 4800; with 4000 frames
  // given already, at most 800 more go out now.
  const auto due = static_cast<std::uint64_t>((seconds + kLeadSeconds) * converter_.rate());
  frames = static_cast<std::size_t>(
      std::min<std::uint64_t>(frames, due > framesGiven_ ? due - framesGiven_ : 0));
  framesGiven_ += frames;
  const bool muted = muted_.load();
  for (std::size_t f = 0; f < frames; ++f) {
    // A muted frame still advances the buffers below, so they finish at the same pace.
    const std::uint8_t heard = muted ? 128 : current_;
    if (heard != 128) ++soundFrames_;
    converter_.writeFrame(heard, bytes + f * frameBytes);
    // The converter decides how many source samples each device frame moves on; with 0, current_
    // repeats in the next frame.
    for (int step = converter_.advance(); step > 0; --step) current_ = nextSample();
  }
  return frames * frameBytes;
}

std::size_t DesktopWaveOutput::bytesDue() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (framesGiven_ == 0)
    return static_cast<std::size_t>(kLeadSeconds * converter_.rate()) * converter_.bytesPerFrame();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - firstPull_).count();
  const auto due = static_cast<std::uint64_t>((seconds + kLeadSeconds) * converter_.rate());
  return due > framesGiven_
             ? static_cast<std::size_t>(due - framesGiven_) * converter_.bytesPerFrame()
             : 0;
}

std::uint64_t DesktopWaveOutput::soundFramesGiven() {
  std::lock_guard<std::mutex> guard(mutex_);
  return soundFrames_;
}

std::uint64_t DesktopWaveOutput::samplesPulled() {
  std::lock_guard<std::mutex> guard(mutex_);
  return pulled_;
}

}  // namespace r50::desktop
