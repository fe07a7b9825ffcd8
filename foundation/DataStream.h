#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/SharedArray.h"

namespace r50 {

// A byte stream with typed reads and writes in little-endian order, the unit's wire and storage
// format: every setting value travels to and from the settings store through one, and so does
// every serialised object.
//
// The stream works over one buffer, either a caller's (setBuffer) or one it owns in the device
// heap (a derived stream that grows, such as MemoryStream). Reads and writes have their own
// positions. Writes go up to the buffer's size. Reads go up to the write position when the stream
// owns its buffer (what was written is what can be read back) and up to the buffer's size over a
// caller's buffer (the caller hands over bytes to be read).
//
// A read that needs more bytes than remain asks underflow() for more; a write that does not fit
// asks overflow() for room. Both are all-or-nothing: a read that cannot be satisfied leaves its
// destination and the read position as they were, and a write that does not fit stores nothing
// and leaves the write position where it was. Both report success by their result.
class DataStream : public HeapObject {
 public:
  DataStream() = default;
  virtual ~DataStream() = default;
  // A stream is a position in one buffer: copying one would leave two writers on the same bytes.
  DataStream(const DataStream&) = delete;
  DataStream& operator=(const DataStream&) = delete;

  // Reads from and writes into `size` bytes at `address`, which must stay valid while the stream
  // uses them. Any buffer the stream owned is released. The positions start at 0 for a stream that
  // had no buffer; a stream that already had one keeps its positions, so a source can reveal more
  // of the same buffer as its bytes arrive. A null address with size 0 leaves the stream without a
  // buffer, its positions back at 0.
  // Refused (false, nothing changes) for a negative size, a null address with a non-zero size, or
  // an address inside the stream's own buffer, which releasing would free under the caller.
  bool setBuffer(void* address, std::int32_t size);

  bool writeU8(std::uint8_t value);
  bool writeI8(std::int8_t value);
  bool writeU16(std::uint16_t value);
  bool writeI16(std::int16_t value);
  bool writeU32(std::uint32_t value);
  bool writeI32(std::int32_t value);
  // IEEE single and double, stored by their bit patterns.
  bool writeF32(float value);
  bool writeF64(double value);
  // `count` raw bytes as they are.
  bool writeBytes(const void* bytes, std::size_t count);

  bool readU8(std::uint8_t& value);
  // One byte; any non-zero value is true.
  bool readBool(bool& value);
  bool readU16(std::uint16_t& value);
  bool readI16(std::int16_t& value);
  bool readU32(std::uint32_t& value);
  bool readI32(std::int32_t& value);
  bool readF32(float& value);
  bool readF64(double& value);
  // `count` raw bytes into `bytes`.
  bool readBytes(void* bytes, std::size_t count);

  std::int32_t readPosition() const { return readPosition_; }
  std::int32_t writePosition() const { return writePosition_; }
  // Bytes in the buffer.
  std::int32_t size() const { return size_; }
  std::uint8_t* buffer() const { return buffer_; }
  bool ownsBuffer() const { return !owned_.isNull(); }

 protected:
  // Called when a read needs more bytes than remain. Returns whether more bytes are now there.
  // The plain stream has nothing more to give.
  virtual bool underflow();
  // Called when a write does not fit: the buffer must become at least `needed` bytes (the write
  // position plus the bytes of the write). Returns whether there is now room. A caller's buffer
  // cannot grow.
  virtual bool overflow(std::size_t needed);

  // Replaces the buffer with an owned one of `newSize` bytes holding the old buffer's content (as
  // much of it as fits). False, with nothing changed, when the device heap is exhausted.
  bool replaceWithOwnedBuffer(std::int32_t newSize);

 private:
  // Bytes a read may still take from the read position (0 when the position lies beyond them).
  std::size_t readable() const;
  // Makes room for `count` more bytes at the write position; false when there is none.
  bool reserveWrite(std::size_t count);
  // Makes `count` bytes available at the read position; false when they cannot be had.
  bool reserveRead(std::size_t count);
  bool writeLittleEndian(std::uint64_t value, std::size_t byteCount);
  bool readLittleEndian(std::uint64_t& value, std::size_t byteCount);

  std::int32_t readPosition_ = 0;
  std::int32_t writePosition_ = 0;
  std::int32_t size_ = 0;
  std::uint8_t* buffer_ = nullptr;
  SharedArray<std::uint8_t> owned_;
};

}  // namespace r50
