#pragma once

// Stand-ins for the servers the Alarms server is linked to: an audio side that keeps one sound
// playing at a time as the audio server does, and timers that only note what was armed; and a
// reading of the group manager's window requests. They log into fixed buffers, so that a device
// test can use them while its tasks run (no host allocation then).

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "kernel/ComponentId.h"
#include "kernel/KernelLock.h"
#include "kernel/Message.h"
#include "servers/AudioPort.h"
#include "servers/GroupManagerRequests.h"
#include "servers/TimerPort.h"
#include "services/AlarmTypes.h"

namespace r50::test {

// Lines of text, written under the kernel lock.
struct Log {
  static constexpr int kLines = 64;
  char lines[kLines][128] = {};
  int count = 0;

  template <class... Args>
  void add(const char* format, Args... args) {
    KernelLock::Guard guard(kernelLock());
    if (count < kLines) std::snprintf(lines[count++], sizeof lines[0], format, args...);
  }
  void clear() {
    KernelLock::Guard guard(kernelLock());
    count = 0;
  }
};

class FakeProgram final : public AudioProgram {
 public:
  template <class... Args>
  explicit FakeProgram(const char* format, Args... args) {
    std::snprintf(name, sizeof name, format, args...);
  }
  char name[32] = {};
};

// One sound at a time: play replaces it unless told not to interrupt while one plays; a sound
// plays until it is stopped by its id or finish() says it ended by itself.
class FakeAudio : public AudioPort {
 public:
  AudioProgramHandle builtInSound(int sound, int style) override {
    return AudioProgramHandle(new FakeProgram("builtin %d/%d", sound, style));
  }
  // Stored records "parse" when they start with 'S'.
  AudioProgramHandle storedSound(const std::uint8_t* bytes, std::size_t length) override {
    if (length == 0 || bytes[0] != 'S') return AudioProgramHandle();
    return AudioProgramHandle(new FakeProgram("stored %u", static_cast<unsigned>(length)));
  }
  // Named after its steps: "tones 0/1" for one silent millisecond.
  AudioProgramHandle tones(const ToneStep* steps, int count) override {
    char name[32] = "tones";
    for (int i = 0; i < count; ++i) {
      const std::size_t used = std::strlen(name);
      std::snprintf(name + used, sizeof name - used, " %u/%u", unsigned(steps[i].frequency),
                    unsigned(steps[i].durationMs));
    }
    return AudioProgramHandle(new FakeProgram("%s", name));
  }
  std::int32_t play(const AudioProgramHandle& program, std::uint32_t mode) override {
    const char* name = static_cast<const FakeProgram*>(program.get())->name;
    if (mode == DoNotInterrupt && playing) {
      log.add("refused %s", name);
      return kNoPlay;
    }
    playing = true;
    current = nextId++;
    std::snprintf(playingName, sizeof playingName, "%s", name);
    log.add("play %s mode %u id %d", name, unsigned(mode), int(current));
    return current;
  }
  void stop(std::int32_t playId) override {
    log.add("stop %d", int(playId));
    if (playId == current) playing = false;
  }
  // The sound playing now ended by itself.
  void finish() { playing = false; }

  bool playing = false;
  std::int32_t current = kNoPlay;
  std::int32_t nextId = 0;
  char playingName[32] = {};
  Log log;
};

// The first word of the sound settings with key press sounds and alarm sounds on, full volume.
inline constexpr std::uint32_t kSoundsOn = 0x04000101;

// The event generator's expiry as the fakes send it.
class FakeExpiry final : public Message {
 public:
  explicit FakeExpiry(std::uint16_t timerTag) : Message(EventGeneratorId, 0), tag(timerTag) {}
  std::uint16_t tag;
};

// Notes the one-shot timers armed; the Alarms server arms no other kind.
class FakeTimers : public TimerPort {
 public:
  struct Armed {
    std::uint32_t ms;
    std::uint16_t tag;
    QueueId owner;
  };
  bool startOneShot(std::uint32_t ms, std::uint16_t tag, QueueId owner) override {
    KernelLock::Guard guard(kernelLock());
    if (count == 8) return false;
    armed[count++] = Armed{ms, tag, owner};
    return true;
  }
  bool startPeriodic(std::uint32_t, std::uint16_t, QueueId) override { return false; }
  bool cancel(std::uint16_t, QueueId) override { return false; }
  void stopAllTimers() override {}
  bool oneShotExpiry(const Message& message, std::uint16_t& tag) const override {
    const auto* expiry = dynamic_cast<const FakeExpiry*>(&message);
    if (expiry == nullptr) return false;
    tag = expiry->tag;
    return true;
  }
  bool periodicExpiry(const Message&) const override { return false; }
  Armed armed[8] = {};
  int count = 0;
};

// "open 2/8/0" or "close 2/8/0" for the group manager's OpenWindow and CloseWindow; anything else
// as "other".
inline void describeRequest(const Message& message, char* out, std::size_t size) {
  const auto* request = dynamic_cast<const WindowIdentityMessage*>(&message);
  if (request == nullptr || message.componentId != GroupManagerId) {
    std::snprintf(out, size, "other %u/%u", unsigned(message.componentId), unsigned(message.code));
    return;
  }
  const char* what = message.code == OpenWindowCode ? "open" : message.code == CloseWindowCode ? "close" : "?";
  std::snprintf(out, size, "%s %u/%u/%u", what, unsigned(request->identity.category),
                unsigned(request->identity.group), unsigned(request->identity.id));
}

}  // namespace r50::test
