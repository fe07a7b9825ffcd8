#pragma once

// Stand-ins for the servers the Alarms server is linked to: a sound side that keeps one sound
// playing at a time as the audio server does, timers that only note what was armed, and the group
// manager's request message. They log into fixed buffers, so that a device test can use them
// while its tasks run (no host allocation then).

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "kernel/ComponentId.h"
#include "kernel/KernelLock.h"
#include "kernel/Message.h"
#include "services/AlarmsPorts.h"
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

class FakeProgram final : public AlarmSoundProgram {
 public:
  template <class... Args>
  explicit FakeProgram(const char* format, Args... args) {
    std::snprintf(name, sizeof name, format, args...);
  }
  char name[32] = {};
};

// One sound at a time: play replaces it unless told not to interrupt while one plays; a sound
// plays until it is stopped by its id or finish() says it ended by itself.
class FakeSound : public AlarmSound {
 public:
  AlarmSoundHandle builtInSound(int sound, int style) override {
    return AlarmSoundHandle(new FakeProgram("builtin %d/%d", sound, style));
  }
  // Stored records "parse" when they start with 'S'.
  AlarmSoundHandle storedSound(const std::uint8_t* bytes, std::size_t length) override {
    if (length == 0 || bytes[0] != 'S') return AlarmSoundHandle();
    return AlarmSoundHandle(new FakeProgram("stored %u", static_cast<unsigned>(length)));
  }
  AlarmSoundHandle silence() override { return AlarmSoundHandle(new FakeProgram("silence")); }
  std::int32_t play(const AlarmSoundHandle& program, std::uint32_t mode) override {
    const char* name = static_cast<const FakeProgram*>(program.get())->name;
    if (mode == kDoNotInterrupt && playing) {
      log.add("refused %s", name);
      return -1;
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
  void soundWords(std::uint32_t& first, std::uint32_t& second) override {
    first = firstWord;
    second = secondWord;
  }
  // The sound playing now ended by itself.
  void finish() { playing = false; }

  // Key press sounds and alarm sounds on, full volume, beeps.
  std::uint32_t firstWord = 0x04000101;
  std::uint32_t secondWord = 0;
  bool playing = false;
  std::int32_t current = -1;
  std::int32_t nextId = 0;
  char playingName[32] = {};
  Log log;
};

// The event generator's expiry as the fakes send it.
class FakeExpiry final : public Message {
 public:
  explicit FakeExpiry(std::uint16_t timerTag) : Message(EventGeneratorId, 0), tag(timerTag) {}
  std::uint16_t tag;
};

class FakeTimers : public AlarmTimers {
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
  bool expiryTag(const Message& message, std::uint16_t& tag) override {
    const auto* expiry = dynamic_cast<const FakeExpiry*>(&message);
    if (expiry == nullptr) return false;
    tag = expiry->tag;
    return true;
  }
  Armed armed[8] = {};
  int count = 0;
};

// OpenWindow and CloseWindow as the group manager's stand-in reads them.
class WindowRequest final : public Message {
 public:
  WindowRequest(std::uint16_t operation, QueueId from, const WindowIdentity& window)
      : Message(GroupManagerId, operation), sender(from), identity(window) {}
  QueueId sender;
  WindowIdentity identity;
};

inline SharedHandle<Message> makeWindowRequest(std::uint16_t code, QueueId from, const WindowIdentity& window) {
  return SharedHandle<Message>(new WindowRequest(code, from, window));
}

// "open 2/8/0" or "close 2/8/0"; anything else as "other".
inline void describeRequest(const Message& message, char* out, std::size_t size) {
  const auto* request = dynamic_cast<const WindowRequest*>(&message);
  if (request == nullptr || message.componentId != GroupManagerId) {
    std::snprintf(out, size, "other %u/%u", unsigned(message.componentId), unsigned(message.code));
    return;
  }
  const char* what = message.code == 2 ? "open" : message.code == 4 ? "close" : "?";
  std::snprintf(out, size, "%s %u/%u/%u", what, unsigned(request->identity.category),
                unsigned(request->identity.group), unsigned(request->identity.id));
}

}  // namespace r50::test
