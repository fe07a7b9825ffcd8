#pragma once

#include <cstddef>
#include <cstdint>

namespace r50 {

// The sound settings the user chooses on the Sounds page (SettingsRecord::Sound, slot 0).
struct SoundSettings {
  // Stored form: u8 key press sounds, u8 alarm sounds, u16 volume, i16 alarm style.
  static constexpr std::size_t kStoredBytes = 6;
  static constexpr std::uint16_t kFullVolume = 1024;

  std::uint8_t keyPressSounds = 1;
  std::uint8_t alarmSounds = 1;
  std::uint16_t volume = kFullVolume;  // 0..1024
  std::int32_t alarmStyle = 0;         // 0 beeps, 1 sound effects, 2 songs

  // The two words the group manager and the Alarms server are handed: the first holds the
  // two switches and the volume (key press sounds in its low byte, alarm sounds in the next,
  // the volume in its high half), the second the alarm style.
  std::uint32_t firstWord() const {
    return static_cast<std::uint32_t>(keyPressSounds) |
           static_cast<std::uint32_t>(alarmSounds) << 8 | static_cast<std::uint32_t>(volume) << 16;
  }
  std::uint32_t secondWord() const { return static_cast<std::uint32_t>(alarmStyle); }

  friend bool operator==(const SoundSettings&, const SoundSettings&) = default;
};

void encode(const SoundSettings& settings, std::uint8_t* out);
// False (and `settings` untouched) when fewer than kStoredBytes bytes are given.
bool decode(const std::uint8_t* in, std::size_t length, SoundSettings& settings);

}  // namespace r50
