#pragma once

#include <cstdint>

namespace r50::platform {

// One of the host's serial lines as the unit's port driver uses it: raw bytes in and out, the
// line's speed, and a way to interrupt a wait. Exactly one port thread uses a line; only wake()
// is called from other threads (from a task or an interrupt bracket, under the kernel lock), so
// wake() must not use the host's allocator or take a host lock.
class SerialLine {
 public:
  virtual ~SerialLine() = default;

  // Sets the line to raw transfer, `baud` bits a second, 8 data bits, no parity, 1 stop bit and
  // no flow control. False when the host refuses the rate; the line keeps its previous one. A
  // line that has no speed of its own (a pseudo-terminal) accepts every rate.
  virtual bool configure(std::uint32_t baud) = 0;

  // Waits at most `waitMs` for received bytes, or until wake(), and reads at most `capacity` of
  // them. Returns the number read (0 when none came), or -1 when the line is gone for good.
  virtual std::int32_t read(std::uint8_t* into, std::int32_t capacity, std::uint32_t waitMs) = 0;

  // Writes `count` bytes, waiting at most `waitMs` in all for room in the line's buffer. Returns
  // how many were written; the rest is dropped.
  virtual std::int32_t write(const std::uint8_t* bytes, std::int32_t count, std::uint32_t waitMs) = 0;

  // Waits at most `waitMs` until every byte written so far has left the line.
  virtual void drain(std::uint32_t waitMs) = 0;

  // Makes a read that waits, or the next one, return at once.
  virtual void wake() = 0;
};

}  // namespace r50::platform
