#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "services/SoundProgram.h"

namespace r50 {

// One command of a built-in sound as constant data.
struct BuiltInCommand {
  SoundCommandType type;
  std::uint16_t fields[SoundCommand::kMaxFields];
};
using BuiltInSound = std::span<const BuiltInCommand>;

// The constant sound table: kBuiltInSounds[type][style].
extern const std::array<std::array<BuiltInSound, kSoundStyles>, kSoundTypes> kBuiltInSounds;

}  // namespace r50
