#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/SharedHandle.h"
#include "services/SoundProgram.h"

namespace r50 {

// The tone synthesiser's interpreter and generator: walks a sound program command by command
// and renders each note as 8 kHz unsigned 8-bit samples, 160 (20 ms) at a time, shaped by the
// envelope. Holds no lock: the Audio server guards it.
class SoundRenderer {
 public:
  static constexpr int kSampleRate = 8000;
  static constexpr int kBlockMs = 20;
  static constexpr int kBlockSamples = kSampleRate * kBlockMs / 1000;
  // One wave buffer: 5 s.
  static constexpr int kBufferSamples = 5 * kSampleRate;
  static constexpr int kFullLevel = 1024;

  enum class State : std::uint8_t { Idle, Start, Attack, Decay, Sustain, Release, ProgramEnded };

  // The envelope every note is shaped by; an envelope command of a program replaces it for the
  // notes after it and for every later program without one of its own.
  struct Envelope {
    std::int32_t attackMs = 50;
    std::int32_t peak = kFullLevel;
    std::int32_t peakBase = kFullLevel;
    std::int32_t decayEndMs = 50;  // attack + decay
    std::int32_t sustain = kFullLevel;
    std::int32_t sustainBase = kFullLevel;
    std::int32_t releaseMs = 50;
  };

  // Volume 0..1024 (more counts as 1024); peak and sustain are rescaled from their bases.
  void setVolume(std::uint16_t volume);
  std::uint16_t volume() const { return volume_; }

  // Starts `program` from its first command; the envelope stays as it is.
  void start(const SharedHandle<SoundProgram>& program);
  // Drops the program; the generator falls silent.
  void clear();

  // Renders into `out` (room for kBufferSamples) what the program gives next: its next note,
  // or the rest of a note too long for one buffer. Commands without sound on the way are applied.
  // Returns the number of samples written (a multiple of kBlockSamples); 0 once the program has
  // ended, and from then on.
  std::size_t renderNext(std::uint8_t* out);

  // A command is left to interpret or a note is half rendered.
  bool isActive() const { return current_ != nullptr || noteInProgress_; }
  bool hasProgram() const { return static_cast<bool>(program_); }

  State state() const { return state_; }
  const Envelope& envelope() const { return envelope_; }
  std::int32_t amplitude() const { return amplitude_; }

 private:
  // Applies commands until one starts a note; false when the program has ended.
  bool startNextNote();
  void startNote(std::uint16_t durationMs, double startHz, double endHz);
  void applyEnvelope(const SoundCommand& command);
  // A loop end: the next command to interpret.
  SoundCommand* loopEnd(SoundCommand& command);
  // Moves the envelope on by one block; true when the note has finished.
  bool stepEnvelope();
  void rescaleLevels();

  SharedHandle<SoundProgram> program_;
  SoundCommand* current_ = nullptr;
  SoundCommand* loopStart_ = nullptr;
  bool loopLoaded_ = false;
  std::uint16_t repeatsLeft_ = 0;
  // Whether a note was started since the loop start was last reached: a loop body without one
  // is left instead of spinning.
  bool soundSinceLoopStart_ = false;

  std::uint16_t volume_ = kFullLevel;
  Envelope envelope_;

  State state_ = State::Idle;
  bool noteInProgress_ = false;
  std::int32_t amplitude_ = 0;
  std::int32_t durationMs_ = 0;
  std::int32_t step_ = 0;
  // Signed: a rest starts it below zero.
  std::int32_t elapsedMs_ = 0;
  double phase_ = 0.0;
  double increment_ = 0.0;       // radians per sample
  double endIncrement_ = 0.0;    // where a sweep stops
  double incrementSlope_ = 0.0;  // per sample; 0 for a plain tone
};

}  // namespace r50
