#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/HandleList.h"
#include "foundation/SharedHandle.h"
#include "servers/AudioPort.h"

namespace r50 {

class DataStream;

// The commands of a sound program, numbered as in the serialised form.
enum class SoundCommandType : std::uint16_t {
  Tone = 0,       // frequency Hz (0: a rest), duration ms
  LoopStart = 1,  // no fields
  LoopEnd = 2,    // repeat count (0 or 0xFFFF: for ever)
  Envelope = 3,   // attack ms, peak level (i16), decay ms, sustain level (i16), release ms
  Sweep = 4,      // start frequency Hz, end frequency Hz, duration ms
  End = 5,        // ends a serialised program; never in a program's list
};

// One command of a sound program: its type and up to five 16-bit fields in the order above.
struct SoundCommand : HeapObject {
  static constexpr int kMaxFields = 5;
  static constexpr std::uint16_t kForEver = 0xFFFF;

  SoundCommandType type = SoundCommandType::Tone;
  std::uint16_t fields[kMaxFields] = {};
  ListLinks<SoundCommand> links;

  // How many fields a command of `type` has; -1 for a number that is no command.
  static int fieldCount(std::uint16_t type);
};

// A sound: a list of commands played from the first to the last (Audio plays it). Built by
// appending commands; shared through SharedHandle<SoundProgram> between whoever made it and the
// Audio server while it plays. Every append returns false, changing nothing, when the device heap
// is exhausted.
class SoundProgram : public AudioProgram {
 public:
  using Commands = HandleList<SoundCommand>;

  // Serialised programs longer than this many commands are refused.
  static constexpr int kMaxCommands = 512;

  bool addTone(std::uint16_t frequencyHz, std::uint16_t durationMs);
  bool addRest(std::uint16_t durationMs) { return addTone(0, durationMs); }
  bool addLoopStart();
  // `repeatCount` 0 or SoundCommand::kForEver: for ever.
  bool addLoopEnd(std::uint16_t repeatCount);
  bool addEnvelope(std::uint16_t attackMs, std::int16_t peak, std::uint16_t decayMs,
                   std::int16_t sustain, std::uint16_t releaseMs);
  bool addSweep(std::uint16_t startHz, std::uint16_t endHz, std::uint16_t durationMs);
  // Appends a command of any type but End with its fields (the unused ones are ignored).
  bool add(SoundCommandType type, const std::uint16_t* fields);

  const Commands& commands() const { return commands_; }
  std::uint16_t count() const { return commands_.count(); }

  // The serialised form, as kept in the settings store and sent on the data link: for each
  // command its type and then its fields, little-endian u16 each, closed by the type 5.
  bool serialise(DataStream& out) const;
  // Reads a serialised program from `length` bytes. Empty when the bytes do not hold one: an
  // unknown command type, fields cut short, no closing 5, more than kMaxCommands commands, or an
  // exhausted heap.
  static SharedHandle<SoundProgram> parse(const std::uint8_t* bytes, std::size_t length);

 private:
  Commands commands_;
};

// The unit's built-in sounds, by sound type and alarm style.
enum SoundType : int {
  DeepAlarmSound = 0,
  ShallowAlarmSound = 1,
  AlarmSound2 = 2,
  FishSound1 = 3,  // types 3..6: the fish alarm by fish size, played once
  FishSound2 = 4,
  FishSound3 = 5,
  FishSound4 = 6,
  StorageWarningSound1 = 7,
  StorageWarningSound2 = 8,
  DemoModeSound = 9,
};
enum SoundStyle : int { BeepsStyle = 0, EffectsStyle = 1, SongsStyle = 2 };
inline constexpr int kSoundTypes = 10;
inline constexpr int kSoundStyles = 3;

// A new program holding built-in sound `type` (0..9) in `style` (0..2). Empty for a type or style
// out of range or an exhausted heap.
SharedHandle<SoundProgram> builtInSound(int type, int style);

// The program stored in `bytes` if it parses, else the built-in sound `type` in `style`: a stored
// sound that cannot be read is never silence.
SharedHandle<SoundProgram> storedOrBuiltInSound(const std::uint8_t* bytes, std::size_t length,
                                                int type, int style);

}  // namespace r50
