#pragma once

#include <array>
#include <cstdint>

namespace r50 {

// The system's pseudo-random generator: the additive feedback generator of BSD random(3) of type 3
// (31 state words, separation 3). It starts from that generator's standard initial table, front
// index at word 3 and rear index at word 0, and is never seeded, so every run of the program draws
// the same sequence.
//
// One instance serves the whole system (sharedRandom()); all tasks and the tick thread draw from
// it under the kernel lock. Further instances exist only to check the sequence from its start.
class Random {
 public:
  static constexpr int kStateWords = 31;
  static constexpr int kSeparation = 3;

  // The standard initial state of the type-3 generator.
  constexpr Random() : state_(kInitialState) {}
  Random(const Random&) = delete;
  Random& operator=(const Random&) = delete;

  // The next value, 0 .. 2^31 - 1: the front word advanced by the rear word, shifted right by one.
  // Callers reduce it with an unsigned modulo.
  std::uint32_t next();

  // The standard initial table of the type-3 generator.
  static constexpr std::array<std::uint32_t, kStateWords> kInitialState = {
      0x9A319039, 0x32D9C024, 0x9B663182, 0x5DA1F342, 0xDE3B81E0, 0xDF0A6FB5, 0xF103BC02, 0x48F340FB,
      0x7449E56B, 0xBEB1DBB0, 0xAB5C5918, 0x946554FD, 0x8C2E680F, 0xEB3D799F, 0xB11EE0B7, 0x2D436B86,
      0xDA672E2A, 0x1588CA88, 0xE369735D, 0x904F35F7, 0xD7158FD6, 0x6FA6F051, 0x616E6B96, 0xAC94EFDC,
      0x36413F93, 0xC622C298, 0xF5A42AB8, 0x8A88D77B, 0xF5AD9D0E, 0x8999220B, 0x27FB47B9};

 private:
  std::array<std::uint32_t, kStateWords> state_;
  int front_ = kSeparation;
  int rear_ = 0;
};

// The one generator of the system.
Random& sharedRandom();

}  // namespace r50
