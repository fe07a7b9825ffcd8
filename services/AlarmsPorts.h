#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/SharedHandle.h"
#include "kernel/Message.h"
#include "kernel/QueueId.h"
#include "servers/WindowIdentity.h"

namespace r50 {

// What the Alarms server needs of the servers around it, handed over by the unit's wiring before
// the first alarm. The server calls these and nothing else of them; a link not handed over is
// simply not used (no sound, no time-outs, no pop-up).

// A sound program as the audio server builds it, behind this base: the Alarms server only keeps
// it with its alarm and hands it back to play(); it never looks inside.
class AlarmSoundProgram : public HeapObject {
 public:
  virtual ~AlarmSoundProgram() = default;
};
using AlarmSoundHandle = SharedHandle<AlarmSoundProgram>;

// The audio server: its programs and the playing of them. Called with the Alarms mutex held
// (the audio mutex comes after it), except for the programs, which are built before it is taken.
class AlarmSound {
 public:
  virtual ~AlarmSound() = default;
  // The built-in sound `sound` (0..9) in alarm style `style` (0 beeps, 1 sound effects, 2
  // songs); empty when there is none.
  virtual AlarmSoundHandle builtInSound(int sound, int style) = 0;
  // The program a user sound record holds in the serialised form; empty when the bytes do not
  // hold one.
  virtual AlarmSoundHandle storedSound(const std::uint8_t* bytes, std::size_t length) = 0;
  // One silent tone (0 Hz for 1 ms): what an alarm plays while alarm sounds are switched off.
  virtual AlarmSoundHandle silence() = 0;
  // Starts a program with a play mode (kReplaceSound, kDoNotInterrupt): its play id, or -1 when
  // it was refused (do not interrupt, and a sound plays).
  virtual std::int32_t play(const AlarmSoundHandle& program, std::uint32_t mode) = 0;
  // Stops the sound of that play id, and only that one.
  virtual void stop(std::int32_t playId) = 0;
  // The two words of the sound settings as the event generator last took them: the first holds
  // the key press switch in its low byte and the alarm sound switch in the next one, the second
  // the alarm style.
  virtual void soundWords(std::uint32_t& first, std::uint32_t& second) = 0;
};

// The event generator's timers. Called with the Alarms mutex released.
class AlarmTimers {
 public:
  virtual ~AlarmTimers() = default;
  // A one-shot timer: after `ms` the owner's queue receives the expiry message (component 25,
  // code 0) carrying `tag`. False when the timer could not be armed.
  virtual bool startOneShot(std::uint32_t ms, std::uint16_t tag, QueueId owner) = 0;
  // The tag an expiry message carries; false when the message is no expiry.
  virtual bool expiryTag(const Message& message, std::uint16_t& tag) = 0;
};

// The group manager's OpenWindow (code 2) or CloseWindow (code 4) request for a window, from the
// queue `from`, as its message class carries it. The Alarms server sends it to the group
// manager's queue.
using WindowRequestMaker = SharedHandle<Message> (*)(std::uint16_t code, QueueId from,
                                                     const WindowIdentity& window);

}  // namespace r50
