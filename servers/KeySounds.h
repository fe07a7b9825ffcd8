#pragma once

#include <cstdint>

namespace r50 {

class AudioPort;

// The key click and the refusal, as the sound settings switch them. A key sound never
// interrupts a sound that plays (an alarm): it is dropped instead. Switched off, each is a
// silent tone, so that it still claims the synthesiser as the unit's does.
class KeySounds {
 public:
  // The tone synthesiser (null: the manager plays nothing).
  void attach(AudioPort* audio) { audio_ = audio; }

  // The switches as stored (the key click is byte 0 of the sound settings, the refusal byte 1).
  void setSwitches(bool clickOn, bool refusalOn);
  // The first word of the SetSoundOptions request: the key click switch in its low byte, the
  // refusal switch in the next one.
  void setOptions(std::uint32_t firstWord);

  void click();
  void refuse();

  bool clickOn() const { return clickOn_; }
  bool refusalOn() const { return refusalOn_; }

 private:
  AudioPort* audio_ = nullptr;
  bool clickOn_ = true;
  bool refusalOn_ = true;
};

}  // namespace r50
