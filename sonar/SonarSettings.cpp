/*
 * Converts the settings records to and from fixed little-endian byte layouts for storage. Each
 * encode writes the fields in declaration order through Writer. Each decode first checks the
 * stored length against the record's byte count, then reads the same order back through Reader.
 * Floats travel as their 32-bit patterns through bit_cast.
 */
#include "sonar/SonarSettings.h"

#include <bit>
#include <cstring>

namespace r50 {

namespace {

// Little-endian field writer and reader over a record's bytes.
class Writer {
 public:
  explicit Writer(std::uint8_t* out) : out_(out) {}
  void u8(std::uint8_t v) { *out_++ = v; }
  void u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v));
    // 0x1234 is written as 34 12.
    u8(static_cast<std::uint8_t>(v >> 8));
  }
  void u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v));
    u16(static_cast<std::uint16_t>(v >> 16));
  }
  // The float's raw bit pattern is written as a u32, so the value round-trips exactly.
  void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }

 private:
  std::uint8_t* out_;
};

class Reader {
 public:
  explicit Reader(const std::uint8_t* in) : in_(in) {}
  std::uint8_t u8() { return *in_++; }
  std::uint16_t u16() {
    // The low byte is read in its own statement because the two operands of | are unsequenced.
    // Folding both reads into one expression could swap them.
    const std::uint16_t low = u8();
    return static_cast<std::uint16_t>(low | (u8() << 8));
  }
  std::uint32_t u32() {
    // The same sequencing applies here: the low half is read first, then the high half.
    const std::uint32_t low = u16();
    return low | (static_cast<std::uint32_t>(u16()) << 16);
  }
  float f32() { return std::bit_cast<float>(u32()); }

 private:
  const std::uint8_t* in_;
};

}  // namespace

void encode(const SonarOptions& v, std::uint8_t* out) {
  Writer w(out);
  // out must have room for the record's whole encoding, because the writer does not check bounds.
  w.u8(v.automaticChartFeatures);
  w.u8(v.frequencySelect);
  w.u8(v.fishSymbols);
  w.u8(v.fishDepths);
}

void encode(const ChartOptions& v, std::uint8_t* out) {
  Writer w(out);
  w.u16(v.tintmark);
  w.u16(v.autoSensitivity);
  w.u32(v.noiseRejection);
  w.u32(v.surfaceClarity);
}

void encode(const RangeRecord& v, std::uint8_t* out) {
  Writer w(out);
  w.u8(v.chartRunning);
  w.u8(v.spare);
  w.u16(v.chartSpeed);
  w.f32(v.rangeTop);
  w.f32(v.rangeBottom);
  w.u32(v.autoDepthRange);
  w.f32(v.pingSpeed);
}

void encode(const SimulatorRecord& v, std::uint8_t* out) {
  Writer w(out);
  w.u8(v.on);
  // The signed chartUsed travels as its unsigned bit pattern and is cast back on decode.
  w.u32(static_cast<std::uint32_t>(v.chartUsed));
  w.u8(v.simulatePosition);
}

void encode(const SavedSensitivity& v, std::uint8_t* out) {
  Writer w(out);
  w.u16(v.percent);
  // The signed bias is stored as 16 bits. For example, -3 is stored as 0xFFFD.
  w.u16(static_cast<std::uint16_t>(v.bias));
}

bool decode(const std::uint8_t* in, std::size_t length, SonarOptions& v) {
  // A short record returns false and leaves v unchanged, so callers keep whatever value they
  // passed in.
  if (length < kSonarOptionsBytes) return false;
  Reader r(in);
  v.automaticChartFeatures = r.u8();
  v.frequencySelect = r.u8();
  v.fishSymbols = r.u8();
  v.fishDepths = r.u8();
  return true;
}

bool decode(const std::uint8_t* in, std::size_t length, ChartOptions& v) {
  if (length < kChartOptionsBytes) return false;
  Reader r(in);
  v.tintmark = r.u16();
  v.autoSensitivity = r.u16();
  v.noiseRejection = r.u32();
  v.surfaceClarity = r.u32();
  return true;
}

bool decode(const std::uint8_t* in, std::size_t length, RangeRecord& v) {
  if (length < kRangeRecordBytes) return false;
  Reader r(in);
  v.chartRunning = r.u8();
  v.spare = r.u8();
  v.chartSpeed = r.u16();
  v.rangeTop = r.f32();
  v.rangeBottom = r.f32();
  v.autoDepthRange = r.u32();
  v.pingSpeed = r.f32();
  return true;
}

bool decode(const std::uint8_t* in, std::size_t length, SimulatorRecord& v) {
  if (length < kSimulatorBytes) return false;
  Reader r(in);
  v.on = r.u8();
  v.chartUsed = static_cast<std::int32_t>(r.u32());
  v.simulatePosition = r.u8();
  return true;
}

bool decode(const std::uint8_t* in, std::size_t length, SavedSensitivity& v) {
  if (length < kSavedSensitivityBytes) return false;
  Reader r(in);
  v.percent = r.u16();
  // 0xFFFD read back becomes -3 again through the int16 cast.
  v.bias = static_cast<std::int16_t>(r.u16());
  return true;
}

}  // namespace r50
