#pragma once

#include <cstdint>

namespace r50 {

// Results of the kernel's queue operations.
inline constexpr std::uint32_t ResultOk = 0;
inline constexpr std::uint32_t ResultNoQueue = 10000;
inline constexpr std::uint32_t ResultQueueFull = 10001;
inline constexpr std::uint32_t ResultTimeout = 10002;
inline constexpr std::uint32_t ResultQueueEmpty = 10100;
inline constexpr std::uint32_t ResultBadReplyQueue = 10201;

}  // namespace r50
