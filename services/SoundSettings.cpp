/*
 * Packs sound settings into their six stored bytes and back, with each multi-byte field
 * little-endian.
 */
#include "services/SoundSettings.h"

namespace r50 {

void encode(const SoundSettings& settings, std::uint8_t* out) {
  out[0] = settings.keyPressSounds;
  out[1] = settings.alarmSounds;
  out[2] = static_cast<std::uint8_t>(settings.volume);
  out[3] = static_cast<std::uint8_t>(settings.volume >> 8);
  // The style is kept as an i16.
  const auto style = static_cast<std::uint16_t>(static_cast<std::int16_t>(settings.alarmStyle));
  // The i32 style is narrowed to i16: 2 is stored as 02 00 and -1 as FF FF, which decode
  // sign-extends back to -1.
  out[4] = static_cast<std::uint8_t>(style);
  out[5] = static_cast<std::uint8_t>(style >> 8);
}

bool decode(const std::uint8_t* in, std::size_t length, SoundSettings& settings) {
  // Longer input is accepted; only the first six bytes are read.
  if (in == nullptr || length < SoundSettings::kStoredBytes) return false;
  settings.keyPressSounds = in[0];
  settings.alarmSounds = in[1];
  settings.volume = static_cast<std::uint16_t>(in[2] | in[3] << 8);
  settings.alarmStyle = static_cast<std::int16_t>(static_cast<std::uint16_t>(in[4] | in[5] << 8));
  return true;
}

}  // namespace r50
