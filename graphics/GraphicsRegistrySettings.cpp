// The display settings and the custom palette of the graphics registry, kept in the settings
// store.
#include <cmath>

#include "foundation/DataStream.h"
#include "graphics/GraphicsRegistry.h"
#include "storage/DataStorage.h"

namespace r50 {

// Writes version, brightness, palette, contrast and timeout in that order and returns how many
// bytes the stream wrote; decodeDisplaySettings reads the same order back.
std::size_t GraphicsRegistry::encodeDisplaySettings(const DisplaySettings& settings,
                                                    std::uint8_t (&out)[16]) {
  DataStream stream;
  stream.setBuffer(out, sizeof out);
  stream.writeU16(kDisplayRecordVersion);
  stream.writeI16(settings.brightness);
  stream.writeI32(settings.palette);
  // The contrast is kept as a float around the middle setting 10, in tenths.
  stream.writeF32(static_cast<float>((settings.contrast - 10) * 0.1));
  stream.writeU16(settings.timeout);
  return static_cast<std::size_t>(stream.writePosition());
}

bool GraphicsRegistry::decodeDisplaySettings(const std::uint8_t* bytes, std::size_t length,
                                             DisplaySettings& out) {
  DataStream stream;
  if (bytes == nullptr || !stream.setBuffer(const_cast<std::uint8_t*>(bytes), static_cast<std::int32_t>(length))) {
    return false;
  }
  std::uint16_t version = 0, timeout = 0;
  std::int16_t brightness = 0;
  std::int32_t palette = 0;
  float contrast = 0;
  // Any short read or a version other than kDisplayRecordVersion rejects the record and leaves
  // `out` untouched.
  if (!stream.readU16(version) || version != kDisplayRecordVersion || !stream.readI16(brightness) ||
      !stream.readI32(palette) || !stream.readF32(contrast) || !stream.readU16(timeout)) {
    return false;
  }
  // A damaged float (not a number, or far outside any contrast) makes the record unreadable.
  const double scaled = (static_cast<double>(contrast) + 1.0) * 10.0;
  if (!std::isfinite(scaled) || scaled < INT16_MIN || scaled > INT16_MAX) return false;
  // lround absorbs the float's rounding error, so a stored 0.3 still decodes to 13.
  out.contrast = static_cast<std::int16_t>(std::lround(scaled));
  out.brightness = brightness;
  out.palette = palette;
  out.timeout = timeout;
  return true;
}

// A missing or unreadable record yields the defaults, which are also stored so the next read finds
// a valid record; the result is GraphicsOk either way.
std::uint32_t GraphicsRegistry::readDisplaySettings(DisplaySettings& out) {
  Mutex::Guard guard(lock_);
  SharedArray<std::uint8_t> bytes;
  if (dataStorage().read(kDisplayRecord, 0, bytes) == StorageOk &&
      decodeDisplaySettings(bytes.data(), bytes.size(), out)) {
    return GraphicsOk;
  }
  out = DisplaySettings{};
  std::uint8_t record[16];
  const std::size_t length = encodeDisplaySettings(out, record);
  dataStorage().store(kDisplayRecord, 0, record, length);
  return GraphicsOk;
}

std::uint32_t GraphicsRegistry::writeDisplaySettings(const DisplaySettings& settings) {
  Mutex::Guard guard(lock_);
  std::uint8_t record[16];
  const std::size_t length = encodeDisplaySettings(settings, record);
  // The record is stored first, then the settings take effect through applyDisplaySettings, whose
  // result is returned.
  dataStorage().store(kDisplayRecord, 0, record, length);
  return applyDisplaySettings(settings);
}

std::uint32_t GraphicsRegistry::readCustomPalette(SharedArray<std::uint8_t>& out) {
  Mutex::Guard guard(lock_);
  out.reset();
  SharedArray<std::uint8_t> bytes;
  // The record is a 16-bit little-endian count followed by that many colour bytes: {3, 0, 10, 20,
  // 30} gives the three colours 10, 20, 30.
  if (dataStorage().read(kCustomPaletteRecord, 0, bytes) == StorageOk && bytes.size() >= 2) {
    // Read as signed, so a count with the top bit set is negative and rejected.
    const int count = static_cast<std::int16_t>(bytes[0] | bytes[1] << 8);
    // A count beyond the bytes present makes the record unreadable.
    if (count >= 0 && static_cast<std::size_t>(count) + 2 <= bytes.size()) {
      out = SharedArray<std::uint8_t>::make(static_cast<std::size_t>(count));
      // A zero count is accepted even when the empty array comes back null.
      if (count == 0 || !out.isNull()) {
        for (int i = 0; i < count; ++i) out[static_cast<std::size_t>(i)] = bytes[static_cast<std::size_t>(i) + 2];
        return GraphicsOk;
      }
    }
  }
  // A missing or unreadable record is replaced by a zero-count record and `out` is left empty.
  out.reset();
  const std::uint8_t empty[2] = {0, 0};
  dataStorage().store(kCustomPaletteRecord, 0, empty, sizeof empty);
  return GraphicsOk;
}

std::uint32_t GraphicsRegistry::writeCustomPalette(const std::uint8_t* colours, std::size_t count) {
  Mutex::Guard guard(lock_);
  if (colours == nullptr) count = 0;
  // Capped at INT16_MAX so the stored count reads back as a non-negative int16; setCustomPalette
  // then copies at most kPaletteColours of these colours.
  count = std::min<std::size_t>(count, INT16_MAX);
  auto record = SharedArray<std::uint8_t>::make(count + 2);
  if (record.isNull()) return GraphicsBadSlot;
  record[0] = static_cast<std::uint8_t>(count);
  record[1] = static_cast<std::uint8_t>(count >> 8);
  for (std::size_t i = 0; i < count; ++i) record[i + 2] = colours[i];
  dataStorage().store(kCustomPaletteRecord, 0, record.data(), record.size());
  return setCustomPalette(colours, count);
}

}  // namespace r50
