/*
 * Reads and writes little-endian integers, floats and raw bytes over one buffer, with separate
 * read and write positions. The buffer is either borrowed through setBuffer or owned after
 * replaceWithOwnedBuffer, which copies the old contents into a new array. Every typed call goes
 * through readLittleEndian or writeLittleEndian, which first ask reserveRead or reserveWrite for
 * room. Those fall back on underflow and overflow, which as defined here give no more room. A
 * failed call returns false and leaves its position where it was.
 */
#include "foundation/DataStream.h"

#include <bit>
#include <cstring>
#include <limits>
#include <utility>

namespace r50 {

namespace {
// Positions and sizes are int32, so no write may carry the end of the data past this.
constexpr std::size_t kMaxBufferBytes = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
}  // namespace

bool DataStream::setBuffer(void* address, std::int32_t size) {
  if (size < 0 || (address == nullptr && size > 0)) return false;
  auto* bytes = static_cast<std::uint8_t*>(address);
  // An address inside the owned array is refused, because owned_.reset() below drops the stream's
  // hold on the very memory the new buffer would point into.
  if (!owned_.isNull() && bytes != nullptr && bytes >= owned_.begin() && bytes < owned_.end()) {
    return false;
  }
  // Without a buffer there is nothing to keep a position in: a stream that is given its first
  // buffer, or loses its buffer, starts over at 0.
  if (buffer_ == nullptr || bytes == nullptr) {
    readPosition_ = 0;
    writePosition_ = 0;
  }
  // When a buffer is swapped for another, the positions are kept as they are, even past the new
  // size. readable() and reserveWrite then simply report no room.
  owned_.reset();
  buffer_ = bytes;
  size_ = size;
  return true;
}

bool DataStream::underflow() {
  return false;
}

bool DataStream::overflow(std::size_t) {
  return false;
}

bool DataStream::replaceWithOwnedBuffer(std::int32_t newSize) {
  if (newSize < 0) return false;
  SharedArray<std::uint8_t> grown = SharedArray<std::uint8_t>::make(static_cast<std::size_t>(newSize));
  if (grown.isNull()) return false;
  // Only min(old, new) bytes survive. For example, shrinking a 100-byte buffer to 40 keeps the
  // first 40, and the positions are not moved.
  const std::int32_t kept = size_ < newSize ? size_ : newSize;
  if (kept > 0 && buffer_ != nullptr) std::memcpy(grown.data(), buffer_, static_cast<std::size_t>(kept));
  buffer_ = grown.data();
  size_ = newSize;
  owned_ = std::move(grown);
  return true;
}

std::size_t DataStream::readable() const {
  // An owned buffer is readable only up to what has been written, a borrowed one up to its size.
  // Owned, 64 bytes, 10 written, 4 read: 6 readable. Borrowed, the same: 60 readable.
  const std::int32_t end = ownsBuffer() ? (writePosition_ < size_ ? writePosition_ : size_) : size_;
  return end > readPosition_ ? static_cast<std::size_t>(end - readPosition_) : 0;
}

bool DataStream::reserveRead(std::size_t count) {
  std::size_t available = readable();
  while (available < count) {
    // A source that claims more bytes but brings none would otherwise be asked for ever.
    if (!underflow()) return false;
    const std::size_t now = readable();
    if (now <= available) return false;
    available = now;
  }
  return true;
}

bool DataStream::reserveWrite(std::size_t count) {
  const auto position = static_cast<std::size_t>(writePosition_);
  // Compared this way round, a huge count is rejected before position + count could wrap.
  if (count > kMaxBufferBytes - position) return false;
  const std::size_t needed = position + count;
  if (needed <= static_cast<std::size_t>(size_)) return true;
  // overflow must really have grown size_ to needed. A true result with too little room still
  // fails.
  return overflow(needed) && needed <= static_cast<std::size_t>(size_);
}

bool DataStream::writeLittleEndian(std::uint64_t value, std::size_t byteCount) {
  if (!reserveWrite(byteCount)) return false;
  std::uint8_t* out = buffer_ + writePosition_;
  // Least significant byte first: 0x1234 in two bytes is stored as 0x34, 0x12.
  for (std::size_t i = 0; i < byteCount; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
  writePosition_ += static_cast<std::int32_t>(byteCount);
  return true;
}

bool DataStream::readLittleEndian(std::uint64_t& value, std::size_t byteCount) {
  if (!reserveRead(byteCount)) return false;
  const std::uint8_t* in = buffer_ + readPosition_;
  std::uint64_t result = 0;
  for (std::size_t i = 0; i < byteCount; ++i) result |= std::uint64_t{in[i]} << (8 * i);
  readPosition_ += static_cast<std::int32_t>(byteCount);
  value = result;
  return true;
}

bool DataStream::writeU8(std::uint8_t value) {
  return writeLittleEndian(value, 1);
}

bool DataStream::writeI8(std::int8_t value) {
  return writeLittleEndian(static_cast<std::uint8_t>(value), 1);
}

bool DataStream::writeU16(std::uint16_t value) {
  return writeLittleEndian(value, 2);
}

bool DataStream::writeI16(std::int16_t value) {
  return writeLittleEndian(static_cast<std::uint16_t>(value), 2);
}

bool DataStream::writeU32(std::uint32_t value) {
  return writeLittleEndian(value, 4);
}

bool DataStream::writeI32(std::int32_t value) {
  return writeLittleEndian(static_cast<std::uint32_t>(value), 4);
}

bool DataStream::writeF32(float value) {
  // bit_cast stores the float's bit pattern unchanged, so readF32 gives back exactly the same
  // value, NaNs included.
  return writeLittleEndian(std::bit_cast<std::uint32_t>(value), 4);
}

bool DataStream::writeF64(double value) {
  return writeLittleEndian(std::bit_cast<std::uint64_t>(value), 8);
}

bool DataStream::writeBytes(const void* bytes, std::size_t count) {
  if (count == 0) return true;
  if (bytes == nullptr) return false;
  // Bytes copied from the stream's own buffer must be found again if growing moves that buffer.
  const auto* source = static_cast<const std::uint8_t*>(bytes);
  const bool fromOwnBuffer =
      buffer_ != nullptr && source >= buffer_ && source < buffer_ + size_;
  const std::size_t sourceOffset = fromOwnBuffer ? static_cast<std::size_t>(source - buffer_) : 0;
  if (!reserveWrite(count)) return false;
  // reserveWrite may have replaced buffer_, so the source is rebuilt from its offset. memmove
  // allows the source to overlap the destination.
  if (fromOwnBuffer) source = buffer_ + sourceOffset;
  std::memmove(buffer_ + writePosition_, source, count);
  writePosition_ += static_cast<std::int32_t>(count);
  return true;
}

bool DataStream::readU8(std::uint8_t& value) {
  std::uint64_t raw = 0;
  if (!readLittleEndian(raw, 1)) return false;
  value = static_cast<std::uint8_t>(raw);
  return true;
}

bool DataStream::readBool(bool& value) {
  std::uint64_t raw = 0;
  if (!readLittleEndian(raw, 1)) return false;
  // Any nonzero byte reads as true, not just 1.
  value = raw != 0;
  return true;
}

bool DataStream::readU16(std::uint16_t& value) {
  std::uint64_t raw = 0;
  if (!readLittleEndian(raw, 2)) return false;
  value = static_cast<std::uint16_t>(raw);
  return true;
}

bool DataStream::readI16(std::int16_t& value) {
  std::uint64_t raw = 0;
  if (!readLittleEndian(raw, 2)) return false;
  // Narrowing through uint16 keeps the two's-complement bits: 0xFFFF reads as -1.
  value = static_cast<std::int16_t>(static_cast<std::uint16_t>(raw));
  return true;
}

bool DataStream::readU32(std::uint32_t& value) {
  std::uint64_t raw = 0;
  if (!readLittleEndian(raw, 4)) return false;
  value = static_cast<std::uint32_t>(raw);
  return true;
}

bool DataStream::readI32(std::int32_t& value) {
  std::uint64_t raw = 0;
  if (!readLittleEndian(raw, 4)) return false;
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(raw));
  return true;
}

bool DataStream::readF32(float& value) {
  std::uint64_t raw = 0;
  if (!readLittleEndian(raw, 4)) return false;
  value = std::bit_cast<float>(static_cast<std::uint32_t>(raw));
  return true;
}

bool DataStream::readF64(double& value) {
  std::uint64_t raw = 0;
  if (!readLittleEndian(raw, 8)) return false;
  value = std::bit_cast<double>(raw);
  return true;
}

bool DataStream::readBytes(void* bytes, std::size_t count) {
  if (count == 0) return true;
  // All or nothing: if fewer than count bytes can be had, nothing is copied and readPosition_
  // stays.
  if (bytes == nullptr || !reserveRead(count)) return false;
  std::memmove(bytes, buffer_ + readPosition_, count);
  readPosition_ += static_cast<std::int32_t>(count);
  return true;
}

}  // namespace r50
