/*
 * Interprets a sound program and synthesises it as unsigned 8-bit sine samples. start points
 * current_ at the first command. Each renderNext calls startNextNote, which applies commands until
 * a tone, rest or sweep starts a note, and then fills the buffer one 20 ms block at a time. After
 * each block, stepEnvelope moves the amplitude from Start through Attack, Decay and Sustain to
 * Release. A note longer than one buffer is continued by the next call because noteInProgress_
 * stays set, and loopEnd decides where interpretation resumes after a loop body.
 */
#include "services/SoundRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace r50 {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

std::int32_t clampLevel(std::int32_t level) {
  return std::clamp(level, 0, SoundRenderer::kFullLevel);
}

double incrementFor(double hz) {
  return hz * kTwoPi / SoundRenderer::kSampleRate;
}

}  // namespace

void SoundRenderer::setVolume(std::uint16_t volume) {
  volume_ = std::min<std::uint16_t>(volume, kFullLevel);
  rescaleLevels();
}

void SoundRenderer::rescaleLevels() {
  // Levels scale by volume / 1024: a peak base of 1024 at volume 512 gives 512, and the clamp
  // keeps the result within 0..1024.
  envelope_.peak = clampLevel(envelope_.peakBase * volume_ >> 10);
  envelope_.sustain = clampLevel(envelope_.sustainBase * volume_ >> 10);
}

void SoundRenderer::start(const SharedHandle<SoundProgram>& program) {
  clear();
  program_ = program;
  current_ = program_ ? program_->commands().first() : nullptr;
}

void SoundRenderer::clear() {
  program_.reset();
  current_ = nullptr;
  loopStart_ = nullptr;
  loopLoaded_ = false;
  repeatsLeft_ = 0;
  soundSinceLoopStart_ = false;
  state_ = State::Idle;
  noteInProgress_ = false;
  amplitude_ = 0;
  elapsedMs_ = 0;
}

void SoundRenderer::applyEnvelope(const SoundCommand& command) {
  envelope_.attackMs = command.fields[0];
  // The level fields hold signed values; a negative one clamps to 0 and one above 1024 clamps to
  // 1024.
  envelope_.peakBase = clampLevel(static_cast<std::int16_t>(command.fields[1]));
  // Stored as the time the decay ends, counted from the note's start: an attack of 50 and a decay
  // of 30 give 80.
  envelope_.decayEndMs = envelope_.attackMs + command.fields[2];
  envelope_.sustainBase = clampLevel(static_cast<std::int16_t>(command.fields[3]));
  envelope_.releaseMs = command.fields[4];
  rescaleLevels();
}

SoundCommand* SoundRenderer::loopEnd(SoundCommand& command) {
  SoundCommand* after = SoundProgram::Commands::next(command);
  // An end without a start, or a body that made no sound (it would spin for ever), is passed.
  if (loopStart_ == nullptr || !soundSinceLoopStart_) {
    loopStart_ = nullptr;
    loopLoaded_ = false;
    return after;
  }
  if (!loopLoaded_) {
    loopLoaded_ = true;
    // A count of 3 sets repeatsLeft_ to 2; the second and third loop ends lower it to 1 and then
    // 0, which gives three passes. A count of 1 leaves at once.
    const std::uint16_t count = command.fields[0];
    // The first pass through the body has been played already: count n repeats it n - 1 times.
    repeatsLeft_ = count == 0 || count == SoundCommand::kForEver
                       ? SoundCommand::kForEver
                       : static_cast<std::uint16_t>(count - 1);
  } else if (repeatsLeft_ != SoundCommand::kForEver) {
    --repeatsLeft_;
  }
  if (repeatsLeft_ == 0) {
    loopStart_ = nullptr;
    loopLoaded_ = false;
    return after;
  }
  soundSinceLoopStart_ = false;
  // Go on after the loop start: interpreting it again would restart the count.
  return SoundProgram::Commands::next(*loopStart_);
}

void SoundRenderer::startNote(std::uint16_t durationMs, double startHz, double endHz) {
  elapsedMs_ = 0;
  state_ = State::Start;
  durationMs_ = durationMs;
  amplitude_ = 0;
  phase_ = 0.0;
  increment_ = incrementFor(startHz);
  endIncrement_ = incrementFor(endHz);
  // kSampleRate / 1000 is 8 samples per ms, so a 100 ms sweep from 500 to 1000 Hz spreads its
  // change of increment over 800 samples.
  const double samples = static_cast<double>(durationMs) * (kSampleRate / 1000);
  incrementSlope_ = samples > 0.0 ? (endIncrement_ - increment_) / samples : 0.0;
  if (incrementSlope_ == 0.0) endIncrement_ = increment_;
}

bool SoundRenderer::startNextNote() {
  while (current_ != nullptr) {
    SoundCommand& command = *current_;
    SoundCommand* next = SoundProgram::Commands::next(command);
    switch (command.type) {
      case SoundCommandType::LoopStart:
        loopStart_ = &command;
        loopLoaded_ = false;
        repeatsLeft_ = 0;
        soundSinceLoopStart_ = false;
        break;
      case SoundCommandType::LoopEnd:
        next = loopEnd(command);
        break;
      case SoundCommandType::Envelope:
        applyEnvelope(command);
        break;
      case SoundCommandType::Tone:
        current_ = next;
        soundSinceLoopStart_ = true;
        if (command.fields[0] != 0) {
          startNote(command.fields[1], command.fields[0], command.fields[0]);
        } else {
          // A rest: the previous note's release goes on for the rest's length, at its pitch.
          state_ = State::Release;
          // A 200 ms rest after a release of 50 starts elapsedMs_ at -150, so the Release state
          // runs ten 20 ms blocks before going Idle, and the previous step_ keeps lowering the
          // amplitude.
          elapsedMs_ = envelope_.releaseMs - static_cast<std::int32_t>(command.fields[1]);
          if (envelope_.releaseMs <= 0) step_ = amplitude_;
          incrementSlope_ = 0.0;
        }
        return true;
      case SoundCommandType::Sweep:
        current_ = next;
        soundSinceLoopStart_ = true;
        startNote(command.fields[2], command.fields[0], command.fields[1]);
        return true;
      case SoundCommandType::End:
        break;
    }
    current_ = next;
  }
  state_ = State::ProgramEnded;
  return false;
}

bool SoundRenderer::stepEnvelope() {
  const Envelope& e = envelope_;
  switch (state_) {
    case State::Start:
      state_ = State::Attack;
      // An attack of 50 ms to a peak of 1024 adds 1024 * 20 / 50 = 409 per block; with an attack
      // of 0, the next block sets the peak at once.
      if (e.attackMs > 0) step_ = e.peak * kBlockMs / e.attackMs;
      return false;
    case State::Attack:
      if (elapsedMs_ < e.attackMs) {
        amplitude_ = clampLevel(amplitude_ + step_);
        return false;
      }
      amplitude_ = e.peak;
      state_ = State::Decay;
      if (elapsedMs_ < e.decayEndMs)
        step_ = (e.peak - e.sustain) * kBlockMs / (e.decayEndMs - e.attackMs);
      return false;
    case State::Decay:
      if (elapsedMs_ < e.decayEndMs) {
        amplitude_ = clampLevel(amplitude_ - step_);
        return false;
      }
      amplitude_ = e.sustain;
      state_ = State::Sustain;
      return false;
    case State::Sustain:
      // durationMs_ is counted from the note's start, attack and decay included, since elapsedMs_
      // is not reset between those states.
      if (elapsedMs_ < durationMs_) return false;
      state_ = State::Release;
      elapsedMs_ = 0;
      // A release of 0 ends the sound at once.
      step_ = e.releaseMs > 0 ? e.sustain * kBlockMs / e.releaseMs : e.sustain;
      // Returning true ends this note's rendering. The Release state set above is rendered only
      // when a rest follows, because the next tone or sweep starts again at Start.
      return true;
    case State::Release:
      if (elapsedMs_ < e.releaseMs) {
        amplitude_ = std::max(amplitude_ - step_, 0);
        return false;
      }
      state_ = State::Idle;
      amplitude_ = 0;
      return true;
    case State::Idle:
    case State::ProgramEnded:
      return true;
  }
  return true;
}

std::size_t SoundRenderer::renderNext(std::uint8_t* out) {
  if (!noteInProgress_) {
    if (!startNextNote()) return 0;
    noteInProgress_ = true;
  }
  std::size_t written = 0;
  while (written + kBlockSamples <= static_cast<std::size_t>(kBufferSamples)) {
    // An amplitude of 0..1024 becomes 0..128, so the wave spans about 0..256 around 128, and the
    // clamp keeps the top sample at 255.
    const double level = static_cast<double>(amplitude_ >> 3);
    for (int i = 0; i < kBlockSamples; ++i) {
      const int sample = static_cast<int>(std::sin(phase_) * level + 128.0);
      out[written++] = static_cast<std::uint8_t>(std::clamp(sample, 0, 255));
      phase_ += increment_;
      if (incrementSlope_ != 0.0) {
        increment_ += incrementSlope_;
        // A sweep stops at its end frequency.
        if ((incrementSlope_ > 0.0) == (increment_ > endIncrement_)) {
          increment_ = endIncrement_;
          incrementSlope_ = 0.0;
        }
      }
    }
    // Wrapping once per block keeps phase_ small, so sin keeps its precision over long notes.
    phase_ = std::fmod(phase_, kTwoPi);
    elapsedMs_ += kBlockMs;
    if (stepEnvelope()) {
      noteInProgress_ = false;
      return written;
    }
  }
  // The buffer is full: the note goes on in the next one.
  return written;
}

}  // namespace r50
