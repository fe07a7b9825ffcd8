/*
 * Holds the fixed sound programs of the ten alarm types, written as rows of tone, sweep and loop
 * commands, and the table that picks one by type and style. The looping programs open with a loop
 * start and close with a loop end that repeats for ever, so they sound until they are stopped or
 * replaced. The fish alarms and demo mode have no loop and play once. Only types 0 to 2 have a
 * song of their own; the others reuse their beep program in the song column.
 */
#include "services/BuiltInSounds.h"

namespace r50 {

namespace {

// A steady tone of `hz` for `ms` milliseconds; both are 16-bit, so one note lasts at most 65535
// ms.
constexpr BuiltInCommand note(std::uint16_t hz, std::uint16_t ms) {
  return {SoundCommandType::Tone, {hz, ms}};
}
// A glide from fromHz to toHz over `ms` milliseconds; the effect tables use it to trace the pitch
// path their beep versions step through.
constexpr BuiltInCommand sweep(std::uint16_t fromHz, std::uint16_t toHz, std::uint16_t ms) {
  return {SoundCommandType::Sweep, {fromHz, toHz, ms}};
}
// Opens the repeated part; every looping table puts it first, so the whole program repeats.
constexpr BuiltInCommand kLoop{SoundCommandType::LoopStart, {}};
// Closes the loop with the count SoundCommand::kForEver, so a program ending with it never
// finishes by itself and plays until the audio server stops or replaces it.
constexpr BuiltInCommand kForEver{SoundCommandType::LoopEnd, {SoundCommand::kForEver}};

// Type 0, "Deep Alarm".
constexpr BuiltInCommand kDeepBeeps[] = {kLoop, note(683, 256), note(256, 256), kForEver};
// Glides from the beeps' higher note, 683 Hz, down to their lower one, 256 Hz, over 1024 ms, twice
// the beeps' 512 ms pair, then jumps back up.
constexpr BuiltInCommand kDeepEffect[] = {kLoop, sweep(683, 256, 1024), kForEver};
// A calm arpeggio tune in C on the just scale.
constexpr BuiltInCommand kDeepSong[] = {
    kLoop,          note(512, 128), note(767, 128), note(645, 128), note(767, 128), note(512, 128),
    note(767, 128), note(645, 128), note(767, 128), note(574, 128), note(767, 128), note(683, 128),
    note(767, 128), note(574, 128), note(767, 128), note(683, 128), note(767, 128), note(645, 128),
    note(512, 128), note(574, 128), note(483, 128), note(512, 256), note(384, 256), note(431, 128),
    note(512, 128), note(483, 128), note(574, 128), note(512, 128), note(645, 128), note(574, 128),
    note(683, 128), note(645, 256), note(574, 128), note(512, 128), note(483, 128), note(431, 128),
    note(384, 384), note(512, 128), note(767, 128), note(645, 128), note(767, 128), note(512, 128),
    note(767, 128), note(645, 128), note(767, 128), note(342, 128), note(431, 128), note(384, 128),
    note(483, 128), note(431, 128), note(512, 128), note(483, 128), note(574, 128), note(512, 128),
    note(384, 128), note(323, 128), note(384, 128), note(512, 256), note(645, 256), note(512, 512),
    kForEver,
};

// Type 1, "Shallow Alarm".
constexpr BuiltInCommand kShallowBeeps[] = {kLoop,           note(256, 128),  note(323, 128),
                                            note(384, 128),  note(512, 128),  note(645, 128),
                                            note(767, 128),  note(1024, 128), note(1290, 128),
                                            note(1534, 128), kForEver};
// Covers the beeps' whole climb, 256 Hz up to 1534 Hz, in one 512 ms glide, where the nine 128 ms
// beeps take 1152 ms.
constexpr BuiltInCommand kShallowEffect[] = {kLoop, sweep(256, 1534, 512), kForEver};
// A longer, livelier tune.
constexpr BuiltInCommand kShallowSong[] = {
    kLoop,          note(384, 170), note(512, 170), note(645, 170),  note(767, 256), note(645, 170),
    note(512, 170), note(431, 170), note(512, 170), note(683, 170),  note(861, 256), note(683, 170),
    note(512, 170), note(384, 170), note(483, 170), note(574, 170),  note(767, 256), note(683, 170),
    note(574, 170), note(645, 128), note(574, 128), note(512, 128),  note(574, 128), note(645, 256),
    note(512, 256), note(384, 170), note(512, 170), note(645, 170),  note(767, 256), note(645, 170),
    note(512, 170), note(431, 170), note(512, 170), note(683, 170),  note(861, 256), note(683, 170),
    note(512, 170), note(384, 170), note(483, 170), note(574, 170),  note(767, 256), note(683, 170),
    note(574, 170), note(512, 170), note(645, 170), note(574, 170),  note(512, 512), note(645, 128),
    note(645, 128), note(683, 128), note(767, 128), note(767, 128),  note(683, 128), note(645, 128),
    note(574, 128), note(512, 128), note(512, 128), note(574, 128),  note(645, 128), note(645, 384),
    note(574, 128), note(574, 256), note(645, 128), note(645, 128),  note(683, 128), note(767, 128),
    note(767, 128), note(683, 128), note(645, 128), note(574, 128),  note(512, 128), note(512, 128),
    note(574, 128), note(645, 128), note(574, 384), note(512, 128),  note(512, 256), note(574, 128),
    note(574, 128), note(645, 128), note(512, 128), note(574, 128),  note(645, 128), note(683, 128),
    note(645, 128), note(512, 128), note(574, 128), note(645, 128),  note(683, 128), note(645, 128),
    note(574, 128), note(512, 128), note(574, 128), note(384, 256),  note(645, 128), note(645, 128),
    note(683, 128), note(767, 128), note(767, 128), note(683, 128),  note(645, 128), note(574, 128),
    note(512, 128), note(512, 128), note(574, 128), note(645, 128),  note(574, 384), note(512, 128),
    note(512, 256), note(512, 256), note(384, 256), note(431, 256),  note(323, 256), note(342, 256),
    note(256, 256), note(342, 256), note(384, 256), note(645, 170),  note(574, 170), note(512, 170),
    note(574, 170), note(645, 170), note(683, 170), note(767, 256),  note(645, 256), note(512, 256),
    note(683, 170), note(645, 170), note(574, 170), note(645, 170),  note(683, 170), note(767, 170),
    note(861, 256), note(683, 256), note(574, 256), note(767, 170),  note(683, 170), note(645, 170),
    note(683, 170), note(767, 170), note(861, 170), note(767, 256),  note(645, 256), note(512, 256),
    note(384, 170), note(512, 170), note(645, 170), note(767, 256),  note(645, 170), note(512, 170),
    note(431, 170), note(512, 170), note(683, 170), note(861, 256),  note(683, 170), note(512, 170),
    note(384, 170), note(483, 170), note(574, 170), note(767, 256),  note(683, 170), note(574, 170),
    note(512, 170), note(645, 170), note(574, 170), note(512, 512),  note(767, 128), note(645, 128),
    note(512, 128), note(645, 128), note(767, 256), note(1024, 256), note(861, 128), note(683, 128),
    note(512, 128), note(683, 128), note(861, 256), note(767, 256),  note(512, 512), kForEver,
};

// Type 2.
constexpr BuiltInCommand kThirdBeeps[] = {
    kLoop,         note(256, 64), note(192, 64), note(323, 64), note(256, 64), note(384, 64),
    note(323, 64), note(256, 64), note(323, 64), note(645, 64), note(767, 64), note(645, 64),
    note(574, 64), note(512, 64), note(384, 64), note(323, 64), note(287, 64), kForEver};
// Two rising glides from 512 Hz, to 645 Hz and then to 767 Hz, 256 ms each: a 512 ms cycle that
// restarts at 512 Hz.
constexpr BuiltInCommand kThirdEffect[] = {kLoop, sweep(512, 645, 256), sweep(512, 767, 256),
                                           kForEver};
// Loops for ever like the other songs; its notes last 128, 170, 256, 384 or 512 ms.
constexpr BuiltInCommand kThirdSong[] = {
    kLoop,          note(512, 128), note(645, 128), note(767, 128), note(645, 128),  note(683, 128),
    note(861, 128), note(512, 256), note(483, 128), note(574, 128), note(767, 128),  note(574, 128),
    note(645, 128), note(767, 128), note(512, 256), note(431, 128), note(512, 128),  note(683, 128),
    note(512, 128), note(645, 128), note(767, 128), note(512, 256), note(342, 128),  note(431, 128),
    note(574, 128), note(483, 128), note(512, 256), note(384, 256), note(512, 128),  note(645, 128),
    note(767, 128), note(645, 128), note(683, 128), note(861, 128), note(1024, 256), note(861, 128),
    note(683, 128), note(574, 128), note(683, 128), note(767, 128), note(645, 128),  note(512, 256),
    note(431, 128), note(483, 128), note(512, 128), note(574, 128), note(645, 128),  note(574, 128),
    note(512, 128), note(483, 128), note(512, 256), note(384, 256), note(512, 512),  note(323, 128),
    note(384, 128), note(512, 128), note(645, 128), note(574, 384), note(384, 170),  note(512, 170),
    note(645, 170), note(767, 256), note(645, 170), note(512, 170), note(574, 256),  note(512, 512),
    kForEver,
};

// Type 3: the fish alarm, played once.
constexpr BuiltInCommand kFish3Tones[] = {note(2048, 100), note(1933, 100), note(2048, 100),
                                          note(1825, 100), note(2048, 100), note(1722, 100),
                                          note(1534, 100)};
// The sweeps trace the tones' path: 2048 to 1933 Hz and back, to 1825 Hz and back, to 1722 Hz,
// then on to 1534 Hz. That takes six 100 ms glides (600 ms) against the tones' seven 100 ms steps
// (700 ms).
constexpr BuiltInCommand kFish3Sweeps[] = {sweep(2048, 1933, 100), sweep(1933, 2048, 100),
                                           sweep(2048, 1825, 100), sweep(1825, 2048, 100),
                                           sweep(2048, 1722, 100), sweep(1722, 1534, 100)};

// Type 4: the fish alarm, played once.
constexpr BuiltInCommand kFish4Tones[] = {note(1024, 100), note(967, 100),  note(1024, 100),
                                          note(912, 100),  note(1024, 100), note(861, 100),
                                          note(767, 100)};
// Type 3 with each frequency halved to whole hertz, an octave lower: 2048 becomes 1024, 1933
// becomes 967, 1534 becomes 767; durations are unchanged.
constexpr BuiltInCommand kFish4Sweeps[] = {sweep(1024, 967, 100), sweep(967, 1024, 100),
                                           sweep(1024, 912, 100), sweep(912, 1024, 100),
                                           sweep(1024, 861, 100), sweep(861, 767, 100)};

// Type 5: the fish alarm, played once.
constexpr BuiltInCommand kFish5Tones[] = {note(512, 100), note(483, 100), note(512, 100),
                                          note(456, 100), note(512, 100), note(431, 100),
                                          note(384, 100)};
// Halves type 4 again (967 to 483, 861 to 431), two octaves below type 3.
constexpr BuiltInCommand kFish5Sweeps[] = {sweep(512, 483, 100), sweep(483, 512, 100),
                                           sweep(512, 456, 100), sweep(456, 512, 100),
                                           sweep(512, 431, 100), sweep(431, 384, 100)};

// Type 6: the fish alarm, played once.
constexpr BuiltInCommand kFish6Tones[] = {note(256, 100), note(242, 100), note(256, 100),
                                          note(228, 100), note(256, 100), note(215, 100),
                                          note(192, 100)};
// Halves type 5 once more (512 to 256, 384 to 192), so the fish alarms run from the highest pitch,
// type 3, to the lowest, type 6.
constexpr BuiltInCommand kFish6Sweeps[] = {sweep(256, 242, 100), sweep(242, 256, 100),
                                           sweep(256, 228, 100), sweep(228, 256, 100),
                                           sweep(256, 215, 100), sweep(215, 192, 100)};

// Types 7 and 8: the storage warnings.
constexpr BuiltInCommand kStorageBeeps[] = {kLoop, note(1024, 150), note(967, 150), kForEver};
// Glides 1024 Hz down to 967 Hz in 300 ms, the length of the two 150 ms beeps, then restarts.
// Types 7 and 8 share these arrays, so their built-in sounds are the same.
constexpr BuiltInCommand kStorageEffect[] = {kLoop, sweep(1024, 967, 300), kForEver};

// Type 9, "Demo Mode": silent, once.
constexpr BuiltInCommand kDemoMode[] = {note(0, 0)};

}  // namespace

// Indexed by alarm type (0..9, rows in the order listed) and then by alarm style (0 beeps, 1 sound
// effects, 2 songs). For types 3 to 9 the song style plays the same program as beeps.
const std::array<std::array<BuiltInSound, kSoundStyles>, kSoundTypes> kBuiltInSounds = {{
    {kDeepBeeps, kDeepEffect, kDeepSong},
    {kShallowBeeps, kShallowEffect, kShallowSong},
    {kThirdBeeps, kThirdEffect, kThirdSong},
    {kFish3Tones, kFish3Sweeps, kFish3Tones},
    {kFish4Tones, kFish4Sweeps, kFish4Tones},
    {kFish5Tones, kFish5Sweeps, kFish5Tones},
    {kFish6Tones, kFish6Sweeps, kFish6Tones},
    {kStorageBeeps, kStorageEffect, kStorageBeeps},
    {kStorageBeeps, kStorageEffect, kStorageBeeps},
    {kDemoMode, kDemoMode, kDemoMode},
}};

}  // namespace r50
