#include "services/AlarmTypes.h"

#include "graphics/strings/AlarmStrings.h"
#include "servers/AudioPort.h"

namespace r50 {

namespace {
constexpr std::uint16_t bit(AlarmTypeId type) { return static_cast<std::uint16_t>(1u << type); }
}  // namespace

const std::array<AlarmType, kAlarmTypeCount> kAlarmTypes{{
    // text, play mode, time-out, priority, built-in sound, clears, sound record
    {&strings::kDeepAlarm, AudioPort::ReplacePlaying, kNoTimeout, 10, 0, 0, 46},
    {&strings::kShallowAlarm, AudioPort::ReplacePlaying, kNoTimeout, 20, 1, 0, 47},
    // The zone alarm is raised again with every column that keeps a strong echo in the zone: it
    // never cuts into a sound already playing.
    {nullptr, AudioPort::DoNotInterrupt, kNoTimeout, 1, 2, 0, 48},
    {nullptr, AudioPort::ReplacePlaying, 0, 2, 3, 0, 49},
    {nullptr, AudioPort::ReplacePlaying, 0, 2, 4, 0, 50},
    {nullptr, AudioPort::ReplacePlaying, 0, 2, 5, 0, 51},
    {nullptr, AudioPort::ReplacePlaying, 0, 2, 6, 0, 52},
    {&strings::kCardTenMinutes, AudioPort::ReplacePlaying, kNoTimeout, 10, 7, 0, 62},
    // Five minutes left replaces the ten-minute warning.
    {&strings::kCardFiveMinutes, AudioPort::ReplacePlaying, kNoTimeout, 10, 8, bit(CardTenMinutesAlarm), 63},
    {&strings::kDemoMode, AudioPort::ReplacePlaying, 5, 10, 9, 0, -1},
}};

}  // namespace r50
