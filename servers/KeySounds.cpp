/*
 * Plays the key click and the refusal tone: each call picks the real tone when its switch is on,
 * else a one-step silent tone, and plays it with DoNotInterrupt; with no synthesiser attached
 * nothing plays.
 */
#include "servers/KeySounds.h"

#include "servers/AudioPort.h"

namespace r50 {

namespace {

constexpr ToneStep kClick[2] = {{0, 10}, {2048, 50}};
constexpr ToneStep kRefusal[1] = {{384, 200}};
constexpr ToneStep kSilent[1] = {{0, 1}};

void playUnlessPlaying(AudioPort* audio, const ToneStep* steps, int count) {
  if (audio == nullptr) return;
  audio->play(audio->tones(steps, count), AudioPort::DoNotInterrupt);
}

}  // namespace

void KeySounds::setSwitches(bool clickOn, bool refusalOn) {
  clickOn_ = clickOn;
  refusalOn_ = refusalOn;
}

void KeySounds::setOptions(std::uint32_t firstWord) {
  // For example, 0x0100 turns the click off and the refusal on.
  setSwitches((firstWord & 0xFF) != 0, (firstWord >> 8 & 0xFF) != 0);
}

void KeySounds::click() {
  if (clickOn_) {
    playUnlessPlaying(audio_, kClick, 2);
  } else {
    playUnlessPlaying(audio_, kSilent, 1);
  }
}

void KeySounds::refuse() { playUnlessPlaying(audio_, refusalOn_ ? kRefusal : kSilent, 1); }

}  // namespace r50
