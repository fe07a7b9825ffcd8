#pragma once

#include <array>
#include <cstdint>

#include "graphics/LocalizedText.h"

namespace r50 {

// The alarm types the Alarms server raises, by number.
enum AlarmTypeId : std::uint32_t {
  DeepAlarm = 0,
  ShallowAlarm = 1,
  ZoneAlarm = 2,
  FishAlarmSmall = 3,  // 3..6: a fish of growing size; they only sound
  FishAlarmMedium = 4,
  FishAlarmLarge = 5,
  FishAlarmHuge = 6,
  CardTenMinutesAlarm = 7,
  CardFiveMinutesAlarm = 8,
  DemoModeAlarm = 9,
};
inline constexpr std::uint32_t kAlarmTypeCount = 10;

// One row of the alarm type table.
struct AlarmType {
  // The text the pop-up shows (the raiser's extra text follows it); null: the alarm only sounds.
  const LocalizedText* text;
  // How its sound meets one that plays (AudioPort::PlayMode).
  std::uint32_t playMode;
  // Seconds until the alarm ends by itself: kNoTimeout for never; 0 ends it as soon as its
  // sound has started.
  std::uint16_t timeoutSeconds;
  // The higher the sooner in the list; the head is the one heard and shown.
  std::uint16_t priority;
  // The built-in sound (SoundType) of the audio server's table, in three styles, that it plays.
  std::uint8_t builtInSound;
  // Alarm types cleared before this one is raised, one bit per type.
  std::uint16_t clears;
  // The settings record holding a sound the user recorded for it (serialised program), or -1.
  std::int16_t soundRecord;
};

inline constexpr std::uint16_t kNoTimeout = 0xFFFF;
// Time-outs above this many seconds are never timed.
inline constexpr std::uint16_t kLongestTimeout = 0x7FFF;

// The ten alarm types, indexed by number.
extern const std::array<AlarmType, kAlarmTypeCount> kAlarmTypes;

}  // namespace r50
