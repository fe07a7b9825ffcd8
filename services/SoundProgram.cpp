/*
 * Builds, serialises and reads sound programs, and supplies the built-in ones. Every command
 * enters a program through add, which looks up its field count in fieldCount and refuses End, so
 * the typed add methods, parse and builtInSound share one check and one heap allocation per
 * command. serialise and parse are inverses: each command is its type, then fieldCount fields,
 * every one a little-endian u16, and End is written once after the list and ends the read.
 * storedOrBuiltInSound tries parse first and uses builtInSound only when that gives nothing.
 */
#include "services/SoundProgram.h"

#include "foundation/DataStream.h"
#include "services/BuiltInSounds.h"

namespace r50 {

// The raw number is cast before it is checked, so a value outside the enumeration, such as 6 read
// from stored bytes, matches no case and gets -1.
int SoundCommand::fieldCount(std::uint16_t type) {
  switch (static_cast<SoundCommandType>(type)) {
    case SoundCommandType::Tone:
      return 2;
    case SoundCommandType::LoopStart:
      return 0;
    case SoundCommandType::LoopEnd:
      return 1;
    case SoundCommandType::Envelope:
      return 5;
    case SoundCommandType::Sweep:
      return 3;
    case SoundCommandType::End:
      return 0;
  }
  return -1;
}

bool SoundProgram::add(SoundCommandType type, const std::uint16_t* fields) {
  // End only closes the serialised form; if a program's list held one, serialise would write End
  // twice and parse would stop at the first.
  if (type == SoundCommandType::End) return false;
  const int count = SoundCommand::fieldCount(static_cast<std::uint16_t>(type));
  if (count < 0) return false;
  SharedHandle<SoundCommand> command = makeShared<SoundCommand>();
  if (!command) return false;
  command->type = type;
  // Only the first count fields are read, so fields may be null for a command with none, as
  // addLoopStart passes; the rest of the array keeps its zeros.
  for (int i = 0; i < count; ++i) command->fields[i] = fields[i];
  commands_.append(command);
  return true;
}

bool SoundProgram::addTone(std::uint16_t frequencyHz, std::uint16_t durationMs) {
  const std::uint16_t fields[] = {frequencyHz, durationMs};
  return add(SoundCommandType::Tone, fields);
}

bool SoundProgram::addLoopStart() {
  return add(SoundCommandType::LoopStart, nullptr);
}

bool SoundProgram::addLoopEnd(std::uint16_t repeatCount) {
  return add(SoundCommandType::LoopEnd, &repeatCount);
}

bool SoundProgram::addEnvelope(std::uint16_t attackMs, std::int16_t peak, std::uint16_t decayMs,
                               std::int16_t sustain, std::uint16_t releaseMs) {
  // The signed levels are stored as their bit pattern, so -1 becomes 0xFFFF; the renderer casts
  // them back to i16.
  const std::uint16_t fields[] = {attackMs, static_cast<std::uint16_t>(peak), decayMs,
                                  static_cast<std::uint16_t>(sustain), releaseMs};
  return add(SoundCommandType::Envelope, fields);
}

bool SoundProgram::addSweep(std::uint16_t startHz, std::uint16_t endHz, std::uint16_t durationMs) {
  const std::uint16_t fields[] = {startHz, endHz, durationMs};
  return add(SoundCommandType::Sweep, fields);
}

bool SoundProgram::serialise(DataStream& out) const {
  for (const SoundCommand* command = commands_.first(); command != nullptr;
       command = Commands::next(*command)) {
    if (!out.writeU16(static_cast<std::uint16_t>(command->type))) return false;
    const int count = SoundCommand::fieldCount(static_cast<std::uint16_t>(command->type));
    for (int i = 0; i < count; ++i) {
      if (!out.writeU16(command->fields[i])) return false;
    }
  }
  return out.writeU16(static_cast<std::uint16_t>(SoundCommandType::End));
}

SharedHandle<SoundProgram> SoundProgram::parse(const std::uint8_t* bytes, std::size_t length) {
  if (bytes == nullptr) return {};
  SharedHandle<SoundProgram> program = makeShared<SoundProgram>();
  if (!program) return {};
  std::size_t at = 0;
  auto readU16 = [&](std::uint16_t& value) {
    // at never passes length, so the subtraction cannot wrap; with one byte left the read fails
    // instead of running past the end.
    if (length - at < 2) return false;
    value = static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
    at += 2;
    return true;
  };
  for (;;) {
    std::uint16_t type = 0;
    if (!readU16(type)) return {};
    if (type == static_cast<std::uint16_t>(SoundCommandType::End)) return program;
    const int count = SoundCommand::fieldCount(type);
    // Checked before the add, so 512 commands are accepted and a 513th makes the whole parse fail.
    if (count < 0 || program->count() >= kMaxCommands) return {};
    // Zeroed so that a command with fewer than five fields leaves its unused ones at 0.
    std::uint16_t fields[SoundCommand::kMaxFields] = {};
    for (int i = 0; i < count; ++i) {
      if (!readU16(fields[i])) return {};
    }
    if (!program->add(static_cast<SoundCommandType>(type), fields)) return {};
  }
}

SharedHandle<SoundProgram> builtInSound(int type, int style) {
  if (type < 0 || type >= kSoundTypes || style < 0 || style >= kSoundStyles) return {};
  SharedHandle<SoundProgram> program = makeShared<SoundProgram>();
  if (!program) return {};
  const BuiltInSound& sound =
      kBuiltInSounds[static_cast<std::size_t>(type)][static_cast<std::size_t>(style)];
  for (const BuiltInCommand& command : sound) {
    if (!program->add(command.type, command.fields)) return {};
  }
  return program;
}

SharedHandle<SoundProgram> storedOrBuiltInSound(const std::uint8_t* bytes, std::size_t length,
                                                int type, int style) {
  SharedHandle<SoundProgram> stored = SoundProgram::parse(bytes, length);
  // Null or unreadable bytes give an empty handle, and bytes holding only End give a program with
  // no commands; both fall back to the built-in sound.
  if (stored && stored->count() > 0) return stored;
  return builtInSound(type, style);
}

}  // namespace r50
