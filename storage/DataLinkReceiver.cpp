/*
 * Runs the receive side of the data link as a byte-level state machine. `receive` routes each byte
 * by block state: to the baud-block collector, to the header scanner (`scan`, `header`,
 * `startBlock`), or to bulk copying into the block buffer. Once a block is complete or in error,
 * `receive` stops and waits for `takeTickWork` to hand the block over or drop it. `noteChecked`
 * then counts the CRC outcome. UpdateStatus is kept in step with these steps, and each change to
 * it raises `statusChanged_`, which `takeStatusChange` collects and clears.
 */
#include "storage/DataLinkReceiver.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "foundation/Checksums.h"

namespace r50 {

namespace {

std::uint32_t bigEndian24(const std::uint8_t* bytes) {
  return (std::uint32_t{bytes[0]} << 16) | (std::uint32_t{bytes[1]} << 8) | bytes[2];
}

std::uint16_t bigEndian16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

}  // namespace

void DataLinkReceiver::receive(const std::uint8_t* bytes, std::int32_t count, Requests& requests) {
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint8_t byte = bytes[i];
    switch (blockState_) {
      case BlockState::None:
        // While a baud block is pending, its five bytes go only to `baudByte`, so header scanning
        // pauses until they are in.
        if (baudBytesLeft_ != 0) {
          baudByte(byte, requests);
        } else {
          scan(byte, requests);
        }
        break;
      case BlockState::Collecting: {
        // Whole runs at once: a block arrives in chunks of up to a line buffer.
        const std::uint32_t take = std::min(blockLength_ - blockFill_, static_cast<std::uint32_t>(count - i));
        std::memcpy(block_.data() + blockFill_, bytes + i, take);
        blockFill_ += take;
        // `i` is left one short because the loop's `++i` adds the last byte back. For example, 3
        // bytes taken at i = 10 leave i = 12, and the next pass starts at 13.
        i += static_cast<std::int32_t>(take) - 1;
        status_.bytesDone = blockFill_;
        statusChanged_ = true;
        if (blockFill_ == blockLength_) blockState_ = BlockState::Complete;
        break;
      }
      // Returning here discards the rest of this call's bytes. They are not kept for later.
      case BlockState::Complete:
      case BlockState::InError:
        // Nothing is looked at until the tick has dealt with the block.
        return;
    }
  }
}

void DataLinkReceiver::scan(std::uint8_t byte, Requests& requests) {
  if (windowFill_ < kHeaderBytes) {
    window_[windowFill_++] = byte;
  } else {
    // Once full, the window shifts left by one byte, so it always holds the last nine bytes seen.
    std::memmove(window_.data(), window_.data() + 1, kHeaderBytes - 1);
    window_[kHeaderBytes - 1] = byte;
  }
  // The sync bytes are tested before the CRC, so the CRC-8 is computed only on windows that start
  // AA 55.
  if (windowFill_ < kHeaderBytes || window_[0] != kSync0 || window_[1] != kSync1) return;
  if (crc8(window_.data(), kHeaderBytes - 1) != window_[kHeaderBytes - 1]) return;
  // A header's bytes are used up: the next header starts after it.
  windowFill_ = 0;
  header(requests);
}

void DataLinkReceiver::header(Requests& requests) {
  const std::uint8_t command = window_[2];
  const std::uint32_t value = bigEndian24(&window_[3]);
  const std::uint8_t first = window_[6];
  const std::uint8_t second = window_[7];
  switch (command) {
    case kCommandBaudRate:
      // V must be 3, which is the rate's bytes without the two CRC bytes. Any other V is ignored,
      // and scanning carries on.
      if (value == kBaudBlockBytes - 2) baudBytesLeft_ = kBaudBlockBytes;
      break;
    case kCommandDataBlock:
      startBlock(value, first, second);
      break;
    case kCommandConnect:
      // Only the exact signature counts as a connect. Any other command 4 is ignored.
      if (value == 0 && first == 0xBA && second == 0xBE) requests.connected = true;
      break;
    default:
      break;
  }
}

void DataLinkReceiver::startBlock(std::uint32_t dataLength, std::uint8_t family, std::uint8_t model) {
  ++counts_.blocksStarted;
  blockAnnounced_ = false;
  blockFill_ = 0;
  blockLength_ = 0;
  block_.reset();
  const bool thisProduct = family == kUnitProductFamily && model == kUnitProductModel;
  if (thisProduct && dataLength <= kMaxBlockData) {
    // The buffer holds the data plus its two CRC bytes, so a length of 1000 gives 1002. The buffer
    // stays null for another product, for an oversized length, or when the heap cannot supply it.
    block_ = SharedArray<std::uint8_t>::make(dataLength + 2);
  }
  // A new update: nothing of the last one's outcome stays. A block in error brings nothing to
  // count, so its total stays 0.
  status_ = UpdateStatus{};
  status_.inProgress = 1;
  status_.wrongProduct = thisProduct ? 0 : 1;
  status_.productFamily = family;
  status_.productModel = model;
  statusChanged_ = true;
  // A null buffer covers all three refusals, and each of them makes the block InError until the
  // tick drops it.
  if (!block_) {
    blockState_ = BlockState::InError;
    ++counts_.blocksRefused;
    return;
  }
  blockLength_ = dataLength + 2;
  status_.bytesTotal = blockLength_;
  blockState_ = BlockState::Collecting;
}

void DataLinkReceiver::endUpdate() {
  // Calling this when no update is in progress does nothing, so a repeated call raises no extra
  // status change.
  if (status_.inProgress == 0) return;
  status_.inProgress = 0;
  statusChanged_ = true;
}

void DataLinkReceiver::noteChecked(bool intact) {
  if (intact) {
    ++counts_.blocksPassed;
  } else {
    ++counts_.blocksFailed;
    endUpdate();
  }
}

bool DataLinkReceiver::takeStatusChange() {
  const bool changed = statusChanged_;
  statusChanged_ = false;
  return changed;
}

void DataLinkReceiver::baudByte(std::uint8_t byte, Requests& requests) {
  // The index counts up from the bytes still to come: with 5 left the byte goes to 0, and with 1
  // left it goes to 4.
  baudBlock_[kBaudBlockBytes - baudBytesLeft_] = byte;
  if (--baudBytesLeft_ != 0) return;
  // A bad CRC-16 drops the rate quietly, so `requests.baud` stays as it was.
  if (crc16(baudBlock_.data(), 3) != bigEndian16(&baudBlock_[3])) return;
  requests.baud = bigEndian24(baudBlock_.data());
  ++counts_.rateChanges;
}

DataLinkReceiver::TickWork DataLinkReceiver::takeTickWork() {
  TickWork work;
  if (blockState_ == BlockState::None) return work;
  // Each block is announced once, on the first tick after its header, even when it is in error.
  if (!blockAnnounced_) {
    blockAnnounced_ = true;
    work.blockStarted = true;
  }
  if (blockState_ == BlockState::InError) {
    blockState_ = BlockState::None;
    endUpdate();
  } else if (blockState_ == BlockState::Complete) {
    work.block = std::move(block_);
    work.length = blockLength_;
    blockState_ = BlockState::None;
  }
  // The leftovers are cleared for both outcomes, so the next header starts from an empty buffer
  // and zero counters.
  if (blockState_ == BlockState::None) {
    block_.reset();
    blockLength_ = 0;
    blockFill_ = 0;
  }
  return work;
}

bool DataLinkReceiver::blockIntact(const std::uint8_t* block, std::uint32_t length) {
  // The CRC-16 covers the first length − 2 bytes and is compared with the last two bytes. A block
  // shorter than two bytes is never intact.
  return length >= 2 && block != nullptr &&
         crc16(block, static_cast<std::int32_t>(length - 2)) == bigEndian16(block + length - 2);
}

void DataLinkReceiver::reset() {
  // A block dropped before its check loads nothing.
  if (blockState_ != BlockState::None) endUpdate();
  windowFill_ = 0;
  baudBytesLeft_ = 0;
  blockState_ = BlockState::None;
  blockAnnounced_ = false;
  block_.reset();
  blockLength_ = 0;
  blockFill_ = 0;
}

}  // namespace r50
