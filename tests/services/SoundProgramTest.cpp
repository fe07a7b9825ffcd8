// Sound programs: the serialised form, the bounded reader of stored sounds, and the built-in
// sound table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "foundation/MemoryStream.h"
#include "services/SoundProgram.h"

namespace r50::test {
namespace {

using T = SoundCommandType;

// Serialises into a fresh MemoryStream and copies the bytes from the start of its buffer up to the
// write position; a failed serialise is recorded by the EXPECT but whatever was written is still
// returned.
std::vector<std::uint8_t> bytesOf(const SoundProgram& program) {
  MemoryStream stream;
  EXPECT_TRUE(program.serialise(stream));
  return {stream.buffer(), stream.buffer() + stream.writePosition()};
}

// Each value becomes two bytes, low byte first: 683 (0x02AB) gives 0xAB, 0x02, and -3 passed as
// 0xFFFD gives 0xFD, 0xFF.
std::vector<std::uint8_t> words(std::initializer_list<std::uint16_t> values) {
  std::vector<std::uint8_t> out;
  for (std::uint16_t v : values) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  return out;
}

TEST(SoundProgram, SerialisesEachCommandAsItsTypeAndFieldsAndReadsItBack) {
  auto program = makeShared<SoundProgram>();
  program->addEnvelope(20, -3, 40, 512, 100);
  program->addLoopStart();
  program->addTone(683, 256);
  program->addRest(50);
  program->addSweep(256, 1534, 512);
  program->addLoopEnd(3);
  const std::vector<std::uint8_t> bytes = bytesOf(*program);
  // Each command is its type word and then its fields: the envelope is 3 with five fields, the
  // loop start 1 with none, the tone 0 with two, the rest a type 0 with a zero first field, the
  // sweep 4 with three, the loop end 2 with its count, and a closing 5 ends the program.
  EXPECT_EQ(bytes, words({3, 20, 0xFFFD, 40, 512, 100,  1,   0, 683, 256,
                          0, 0,  50,     4,  256, 1534, 512, 2, 3,   5}));

  SharedHandle<SoundProgram> back = SoundProgram::parse(bytes.data(), bytes.size());
  ASSERT_TRUE(back);
  // Serialising the parsed program gives the same bytes; the closing 5 is not a command, so six
  // are counted.
  EXPECT_EQ(bytesOf(*back), bytes);
  EXPECT_EQ(back->count(), 6);
}

TEST(SoundProgram, AStoredSoundThatDoesNotParseIsRefusedWithoutReadingPastItsBytes) {
  std::vector<std::uint8_t> tooMany;
  // The loop runs kMaxCommands + 1 times, so this case holds exactly one tone more than a program
  // may hold, and is closed properly by 5.
  for (int i = 0; i <= SoundProgram::kMaxCommands; ++i) {
    const auto tone = words({0, 440, 10});
    tooMany.insert(tooMany.end(), tone.begin(), tone.end());
  }
  const auto end = words({5});
  tooMany.insert(tooMany.end(), end.begin(), end.end());
  const struct {
    std::string name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"nothing", {}},
      {"half a word", {5}},
      {"no closing 5", words({0, 440, 100})},
      {"fields cut short", words({3, 20, 1024})},
      {"an odd byte inside a field", {0, 0, 0xB8, 0x01, 0x64}},
      {"an unknown command", words({6, 5})},
      {"a huge command number", words({0xFFFF, 5})},
      {"more commands than a program may hold", tooMany},
  };
  for (const auto& c : cases) {
    // An exact-size copy on the heap: reading past it is caught by the sanitizer build.
    auto* copy = new std::uint8_t[std::max<std::size_t>(c.bytes.size(), 1)];
    std::copy(c.bytes.begin(), c.bytes.end(), copy);
    EXPECT_FALSE(SoundProgram::parse(copy, c.bytes.size())) << c.name;
    delete[] copy;
  }
  // A null pointer is refused even when the stated length is non-zero.
  EXPECT_FALSE(SoundProgram::parse(nullptr, 4));
  // The empty program is a program.
  const auto empty = words({5});
  // A lone closing 5 parses to a program of zero commands.
  ASSERT_TRUE(SoundProgram::parse(empty.data(), empty.size()));
  EXPECT_EQ(SoundProgram::parse(empty.data(), empty.size())->count(), 0);
}

TEST(SoundProgram, AStoredSoundThatCannotBeReadFallsBackToTheBuiltInOne) {
  const auto stored = words({0, 1000, 30, 5});
  const auto broken = words({0, 1000});
  const std::vector<std::uint8_t> builtIn = bytesOf(*builtInSound(DeepAlarmSound, BeepsStyle));
  // A stored program that parses is used as it is; with 0, 0 a missing or unreadable one is
  // replaced by the same program as builtInSound(DeepAlarmSound, BeepsStyle).
  EXPECT_EQ(bytesOf(*storedOrBuiltInSound(stored.data(), stored.size(), 0, 0)), stored);
  EXPECT_EQ(bytesOf(*storedOrBuiltInSound(broken.data(), broken.size(), 0, 0)), builtIn);
  EXPECT_EQ(bytesOf(*storedOrBuiltInSound(nullptr, 0, 0, 0)), builtIn);
}

// Each built-in sound by type and style: loops where the table says, what the beeps play, and
// tunes of the just scale.
TEST(SoundProgram, BuiltInSoundsFollowTheSoundTable) {
  const std::set<std::uint16_t> scale = {192, 256, 287, 304, 323, 342, 384, 406, 431,
                                         483, 512, 574, 609, 645, 683, 767, 861, 1024};
  const int tuneNotes[] = {59, 178, 65};
  for (int type = 0; type < kSoundTypes; ++type) {
    for (int style = 0; style < kSoundStyles; ++style) {
      SCOPED_TRACE("type " + std::to_string(type) + " style " + std::to_string(style));
      SharedHandle<SoundProgram> program = builtInSound(type, style);
      ASSERT_TRUE(program);
      const SoundCommand* first = program->commands().first();
      const SoundCommand* last = program->commands().last();
      // Types 3 to 6 and 9 play once with no loop; every other type starts with LoopStart and ends
      // with a LoopEnd of kForEver.
      const bool once = (type >= 3 && type <= 6) || type == 9;
      EXPECT_EQ(first->type == T::LoopStart, !once);
      EXPECT_EQ(last->type == T::LoopEnd && last->fields[0] == SoundCommand::kForEver, !once);
      // Style 2 of types 0 to 2 is a tune: each tone is a note of the scale, lasts at least 128,
      // and the tunes hold 59, 178 and 65 notes.
      if (type <= 2 && style == 2) {
        int notes = 0;
        for (const SoundCommand* c = first; c != nullptr; c = SoundProgram::Commands::next(*c)) {
          if (c->type != T::Tone) continue;
          ++notes;
          EXPECT_TRUE(scale.contains(c->fields[0])) << c->fields[0] << " Hz";
          EXPECT_GE(c->fields[1], 128);
        }
        EXPECT_EQ(notes, tuneNotes[type]);
      }
    }
  }
  // A type or style outside the table, including a negative one, gives no program.
  EXPECT_FALSE(builtInSound(10, 0));
  EXPECT_FALSE(builtInSound(0, 3));
  EXPECT_FALSE(builtInSound(-1, 0));

  // The fish sounds of type 3: seven 100 ms tones, and sweeps between the same pairs.
  std::vector<std::uint16_t> fish;
  SharedHandle<SoundProgram> fishTones = builtInSound(FishSound1, BeepsStyle);
  for (const SoundCommand* c = fishTones->commands().first(); c != nullptr;
       c = SoundProgram::Commands::next(*c)) {
    // Every command of this program is checked for a second field of 100.
    EXPECT_EQ(c->fields[1], 100);
    fish.push_back(c->fields[0]);
  }
  EXPECT_EQ(fish, (std::vector<std::uint16_t>{2048, 1933, 2048, 1825, 2048, 1722, 1534}));
  SharedHandle<SoundProgram> fishSweeps = builtInSound(FishSound4, EffectsStyle);
  // The last command of this program is a sweep whose first field is 215 and whose second is 192.
  const SoundCommand* sweep = fishSweeps->commands().last();
  EXPECT_EQ(sweep->type, T::Sweep);
  EXPECT_EQ(sweep->fields[0], 215);
  EXPECT_EQ(sweep->fields[1], 192);
}

}  // namespace
}  // namespace r50::test
