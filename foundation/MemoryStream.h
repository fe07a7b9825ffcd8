#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/DataStream.h"

namespace r50 {

// A DataStream over a buffer of its own in the device heap, for building a record or a message
// before it is stored or sent, and for reading it back.
//
// The buffer grows as writes need it: the first write gets 256 bytes, the next growth goes
// straight to 4096 bytes, and a MemoryStream never grows beyond that. A write that would need
// more is refused whole and everything written before stays as it was. Growing copies the bytes
// already there. Heap exhaustion is treated like the size limit: the write is refused.
//
// Reading past what has been written never brings more data; it sets the exhausted flag, which
// stays set, so a reader can decode a whole record and check once at the end.
//
// Given a caller's buffer (setBuffer), the stream reads and writes there and does not grow: a
// write that does not fit that buffer is refused.
class MemoryStream : public DataStream {
 public:
  static constexpr std::int32_t kFirstBufferBytes = 256;
  static constexpr std::int32_t kMaxGrowthBytes = 4096;

  MemoryStream() = default;
  // The buffer, if owned, is released with the stream.
  ~MemoryStream() override = default;

  // Makes the buffer at least `size` bytes, keeping its content and positions. A caller's buffer
  // that is too small is replaced by an owned copy. An explicit size is not held to the growth
  // limit. False, with nothing changed, when the device heap is exhausted or the size is beyond
  // what a stream can address.
  bool resize(std::size_t size);

  // Set once a read has asked for more than the stream holds.
  bool isExhausted() const { return exhausted_ != 0; }

 protected:
  bool underflow() override;
  bool overflow(std::size_t needed) override;

 private:
  std::uint8_t exhausted_ = 0;
};

}  // namespace r50
