#include "services/AlarmTypes.h"

#include "graphics/strings/AlarmStrings.h"
#include "servers/AudioPort.h"
#include "services/SoundProgram.h"

namespace r50 {

namespace {
constexpr std::uint16_t bit(AlarmTypeId type) { return static_cast<std::uint16_t>(1u << type); }
}  // namespace

const std::array<AlarmType, kAlarmTypeCount> kAlarmTypes{{
    // text, play mode, time-out, priority, built-in sound, clears, sound record
    {&strings::kDeepAlarm, AudioPort::ReplacePlaying, kNoTimeout, 10, DeepAlarmSound, 0, 46},
    {&strings::kShallowAlarm, AudioPort::ReplacePlaying, kNoTimeout, 20, ShallowAlarmSound, 0, 47},
    // The zone alarm is raised again with every column that keeps a strong echo in the zone: it
    // never cuts into a sound already playing.
    {nullptr, AudioPort::DoNotInterrupt, kNoTimeout, 1, AlarmSound2, 0, 48},
    {nullptr, AudioPort::ReplacePlaying, 0, 2, FishSound1, 0, 49},
    {nullptr, AudioPort::ReplacePlaying, 0, 2, FishSound2, 0, 50},
    {nullptr, AudioPort::ReplacePlaying, 0, 2, FishSound3, 0, 51},
    {nullptr, AudioPort::ReplacePlaying, 0, 2, FishSound4, 0, 52},
    {&strings::kCardTenMinutes, AudioPort::ReplacePlaying, kNoTimeout, 10, StorageWarningSound1, 0, 62},
    // Five minutes left replaces the ten-minute warning.
    {&strings::kCardFiveMinutes, AudioPort::ReplacePlaying, kNoTimeout, 10, StorageWarningSound2,
     bit(CardTenMinutesAlarm), 63},
    {&strings::kDemoMode, AudioPort::ReplacePlaying, 5, 10, DemoModeSound, 0, -1},
}};

}  // namespace r50
