#pragma once

#include <array>
#include <cstdint>

#include "foundation/SharedArray.h"
#include "storage/UpdateStatus.h"

namespace r50 {

// The receive side of the data link on the unit's data port, fed byte by byte.
//
// A 9-byte window slides over the bytes. It holds a command header when it starts AA 55 and its
// last byte is the CRC-8 (Dallas/Maxim) of the first eight: byte 2 is the command, bytes 3..5 a
// 24-bit big-endian value V, bytes 6..7 two further bytes.
// - command 5, V = 3: the next 5 bytes are a baud rate (24 bits, big-endian) and the CRC-16/ARC
//   of those 3 bytes, high byte first; a good one asks for the new rate.
// - command 2: a data block begins. Bytes 6..7 name the product the block is for; for this unit's
//   pair (2, 47) V bytes of data and their CRC-16 (high byte first) follow and are collected. A
//   block for another product, or one longer than kMaxBlockData, is a block in error. From the
//   start of a block until the event generator's tick has handled it, no headers are looked for.
// - command 4, V = 0, bytes 6..7 = BA BE: a computer announces itself ("connected").
//
// The receiver also keeps the unit's UpdateStatus, which the software update screen shows: in
// progress from a block's header, with the bytes that came of its total, until the block is let
// go of unchecked or fails its check. A block that passes its check stays in progress with every
// byte done: the unit would go on to load it (the emulated unit drops it), so the screen shows
// the finished transfer, never a failure that did not happen.
//
// Not locked: the event generator guards it with the kernel lock, because its receive callback
// runs inside the interrupt bracket.
class DataLinkReceiver {
 public:
  static constexpr std::size_t kHeaderBytes = 9;
  static constexpr std::uint8_t kSync0 = 0xAA;
  static constexpr std::uint8_t kSync1 = 0x55;
  static constexpr std::uint8_t kCommandDataBlock = 2;
  static constexpr std::uint8_t kCommandConnect = 4;
  static constexpr std::uint8_t kCommandBaudRate = 5;
  static constexpr std::uint32_t kBaudBlockBytes = 5;
  // The largest block of data accepted. The length comes from the far end (24 bits, up to 16 MB)
  // and the block is held in the device heap, which is 6 MB for everything the unit does; a
  // longer block is refused as a block in error instead of taking the heap away from the unit.
  static constexpr std::uint32_t kMaxBlockData = 64 * 1024;

  // What the bytes asked of the unit.
  struct Requests {
    std::uint32_t baud = 0;  // a new rate for the port; 0: none
    bool connected = false;  // the far end announced itself
  };

  // What the tick has to do about the current block.
  struct TickWork {
    // The block began since the last tick: show the update screen and stop the chart.
    bool blockStarted = false;
    // A complete block of `length` bytes (its data and the two CRC bytes) to check and let go of;
    // empty when none is complete.
    SharedArray<std::uint8_t> block;
    std::uint32_t length = 0;
  };

  // Counts since the link was made, for inspection and the run's report.
  struct Counts {
    std::uint32_t blocksStarted = 0;
    std::uint32_t blocksPassed = 0;
    std::uint32_t blocksFailed = 0;   // a complete block whose CRC-16 did not match
    std::uint32_t blocksRefused = 0;  // a block of another kind, too long, or without heap room
    std::uint32_t rateChanges = 0;
  };

  // Takes in received bytes; what they ask for is added to `requests`.
  void receive(const std::uint8_t* bytes, std::int32_t count, Requests& requests);

  // The tick's share: reports a block that began since the last tick (once per block), lets go
  // of a block in error, and hands over a complete block. Header scanning resumes once the block
  // is handed over or let go of.
  TickWork takeTickWork();

  // Whether a data block is being received (from its header until the tick lets it go).
  bool blockInProgress() const { return blockState_ != BlockState::None; }

  // Back to scanning for headers; a block in progress is dropped. The counts stay.
  void reset();

  // Whether a complete block is intact: the CRC-16 of its data against its last two bytes (high
  // byte first).
  static bool blockIntact(const std::uint8_t* block, std::uint32_t length);
  // Counts the outcome of a check; a failed one ends the update.
  void noteChecked(bool intact);

  const UpdateStatus& updateStatus() const { return status_; }
  // Whether the update status changed since the last call.
  bool takeStatusChange();

  const Counts& counts() const { return counts_; }

 private:
  enum class BlockState : std::uint8_t { None, Collecting, Complete, InError };

  void scan(std::uint8_t byte, Requests& requests);
  void header(Requests& requests);
  void startBlock(std::uint32_t dataLength, std::uint8_t family, std::uint8_t model);
  // The update is over without loading anything.
  void endUpdate();
  void baudByte(std::uint8_t byte, Requests& requests);

  std::array<std::uint8_t, kHeaderBytes> window_{};
  std::uint8_t windowFill_ = 0;
  // Bytes of a baud-rate block still to come, and those that came.
  std::uint8_t baudBytesLeft_ = 0;
  std::array<std::uint8_t, kBaudBlockBytes> baudBlock_{};

  BlockState blockState_ = BlockState::None;
  bool blockAnnounced_ = false;
  SharedArray<std::uint8_t> block_;
  std::uint32_t blockLength_ = 0;
  std::uint32_t blockFill_ = 0;
  Counts counts_;
  UpdateStatus status_;
  bool statusChanged_ = false;
};

}  // namespace r50
