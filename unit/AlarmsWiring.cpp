#include "unit/AlarmsWiring.h"

#include <array>
#include <cstdint>

#include "services/Alarms.h"
#include "services/AlarmsClient.h"
#include "services/Audio.h"
#include "services/EventGenerator.h"
#include "services/EventGeneratorMessages.h"
#include "services/SoundProgram.h"
#include "sonar/SonarEngine.h"
#include "servers/GroupManagerRequests.h"

namespace r50 {

namespace {

// The sonar task's way to the Alarms server; made once the server has registered.
AlarmsClient* fishAlarms = nullptr;

// A fish symbol's sound number is its alarm type (3..6).
void raiseFishAlarm(std::uint8_t type) {
  if (fishAlarms != nullptr) fishAlarms->raise(type);
}

// An audio program kept with an alarm; the Alarms server hands it back to be played.
class AudioAlarmProgram final : public AlarmSoundProgram {
 public:
  explicit AudioAlarmProgram(SharedHandle<SoundProgram> sound) : program(std::move(sound)) {}
  SharedHandle<SoundProgram> program;
};

AlarmSoundHandle keep(SharedHandle<SoundProgram> program) {
  return program ? AlarmSoundHandle(new AudioAlarmProgram(std::move(program))) : AlarmSoundHandle();
}

class AudioAlarmSound final : public AlarmSound {
 public:
  AlarmSoundHandle builtInSound(int sound, int style) override { return keep(r50::builtInSound(sound, style)); }
  AlarmSoundHandle storedSound(const std::uint8_t* bytes, std::size_t length) override {
    return keep(SoundProgram::parse(bytes, length));
  }
  AlarmSoundHandle silence() override {
    SharedHandle<SoundProgram> program = makeShared<SoundProgram>();
    if (!program || !program->addTone(0, 1)) return AlarmSoundHandle();
    return keep(std::move(program));
  }
  std::int32_t play(const AlarmSoundHandle& program, std::uint32_t mode) override {
    if (!program) return Audio::kNoPlay;
    return audio().play(static_cast<const AudioAlarmProgram*>(program.get())->program, mode);
  }
  void stop(std::int32_t playId) override { audio().stop(playId); }
  void soundWords(std::uint32_t& first, std::uint32_t& second) override {
    const std::array<std::uint32_t, 2> words = eventGenerator().soundSettings();
    first = words[0];
    second = words[1];
  }
};

class EventGeneratorAlarmTimers final : public AlarmTimers {
 public:
  bool startOneShot(std::uint32_t ms, std::uint16_t tag, QueueId owner) override {
    return eventGenerator().startOneShot(ms, tag, owner);
  }
  bool expiryTag(const Message& message, std::uint16_t& tag) override {
    const auto* expiry = dynamic_cast<const TimerExpiryMessage*>(&message);
    if (expiry == nullptr) return false;
    tag = expiry->tag;
    return true;
  }
};

SharedHandle<Message> windowRequest(std::uint16_t code, QueueId from, const WindowIdentity& window) {
  return SharedHandle<Message>(new WindowIdentityMessage(code, from, window));
}

AudioAlarmSound alarmSound;
EventGeneratorAlarmTimers alarmTimers;

}  // namespace

void unitAlarmsEntry(void* registration) {
  alarmsServerEntry(registration);
  alarms().link(&alarmSound, &alarmTimers, &windowRequest);
  fishAlarms = new AlarmsClient;
  sonarEngine().setAlarmSound(&raiseFishAlarm);
}

}  // namespace r50
