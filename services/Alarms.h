#pragma once

#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/HandleList.h"
#include "foundation/SharedHandle.h"
#include "foundation/String.h"
#include "kernel/Message.h"
#include "kernel/Mutex.h"
#include "kernel/QueueId.h"
#include "servers/AudioPort.h"
#include "servers/TimerPort.h"
#include "services/AlarmsPort.h"
#include "services/AlarmTypes.h"

namespace r50 {

// The list of alarm conditions that are active now, highest priority first. The head of the list
// is the alarm the user notices: its sound plays on the audio server and, when it has a text, the
// alarm pop-up shows it. Alarms are raised by type (AlarmTypes.h) and end when their owner clears
// them, when their time-out runs out (a timer of the event generator) or when the user dismisses
// the pop-up. A hosted server (component 2, priority 130): raise and clear run on the caller's
// task; timer expiries arrive at its queue and run on the start-up task.
//
// Lock order: the event generator's mutex and the sonar engine's come before this server's, the
// audio server's after it. The audio server is called with the mutex held, so that the play id
// always belongs to the head; group manager requests are sent and timers armed with it released.
// The pop-up requests go out under a second mutex of their own, taken before the server's and
// never while it is held, so that they reach the group manager in the order of the list's changes.
class Alarms : public HeapObject, public AlarmsPort {
 public:
  Alarms() = default;
  Alarms(const Alarms&) = delete;
  Alarms& operator=(const Alarms&) = delete;

  // The server's own queue: where timer expiries are addressed and requests come from.
  void start(QueueId ownQueue);
  // The unit's wiring: the audio server and the event generator's timers. Either may be left
  // out; what needs it then does not happen (no sound, no time-outs).
  void link(AudioPort* audio, TimerPort* timers);
  // The sound settings as the audio server last set them, in their two words (SoundSettings):
  // the first word's second byte switches the alarm sounds on, the second word is the alarm
  // style. Until they are told, every alarm is silent.
  void setSoundSettings(std::uint32_t firstWord, std::uint32_t secondWord);
  // On at start; switched off in the factory test modes, in which nothing is raised.
  void setEnabled(bool enabled);
  bool enabled();

  // Raises an alarm of `type` (0..9; any other is ignored) with `extra` after the type's text (a
  // depth, for example). Its sound is chosen now: the user's recorded sound for the type if there
  // is one that reads, else the built-in sound in the alarm style; silence while alarm sounds are
  // off. An active alarm of the same type with the same text stays as it is.
  void raise(std::uint32_t type, const String& extra = String());
  // Ends the alarm of that type, if it is active.
  void clear(std::uint32_t id);
  // The hosted server's handler: a timer expiry ends the alarm raised with its sequence number.
  void handle(const SharedHandle<Message>& message);

  // What the pop-up shows: the head alarm. False when no alarm is active.
  using Shown = AlarmShown;
  bool head(AlarmShown& out) override;
  // The pop-up was closed by the user (or could not lay its text out): ends the alarm it showed.
  void dismiss(std::uint16_t sequence) override;

  // Inspection (tests, diagnostics).
  std::uint16_t activeCount();
  // The type of the alarm at `index` in list order; false past the end.
  bool activeAt(std::uint16_t index, std::uint32_t& id, std::uint16_t& sequence);
  bool popupShown();
  // How many times the list's changes have asked the group manager to open or close the pop-up.
  std::uint32_t popupRequests();
  // The play id of the alarm sound that was started last and not stopped.
  std::int32_t playId();
  std::uint16_t nextSequence();

 private:
  struct Entry : HeapObject {
    std::uint32_t id = 0;
    std::uint32_t playMode = 0;
    std::uint16_t priority = 0;
    AudioProgramHandle sound;
    String text;
    std::uint16_t sequence = 0;
    ListLinks<Entry> links;
  };

  AudioProgramHandle chooseSound(const AlarmType& type);
  static int language();

  // Mutex held, all of these.
  Entry* find(std::uint32_t id) const;
  Entry* findSequence(std::uint16_t sequence) const;
  void insert(const SharedHandle<Entry>& entry);
  // Takes an entry out and updates the head if it was the head.
  void remove(Entry& entry, bool keepSound);
  // Stops the old head's sound (unless `keepSound`), plays the new head's and asks for the
  // pop-up as the new head needs it. With `keepSound` the sound just started plays on: the new
  // head's sound then only starts if nothing plays.
  void updateHead(bool keepSound);
  void playHead(Entry& head, std::uint32_t mode);
  void setPopup(bool shown);

  void removeSequence(std::uint16_t sequence);
  // Sends the group manager the pop-up request the latest state needs, if it was not sent yet.
  // Mutex released.
  void publishPopup();

  Mutex mutex_;
  QueueId ownQueue_ = QueueId::none();
  HandleList<Entry> active_;
  std::uint16_t sequence_ = 0;
  bool popupShown_ = false;
  bool enabled_ = true;
  std::int32_t playId_ = AudioPort::kNoPlay;
  // The head's sound was refused (do not interrupt, while another sound played).
  bool headRefused_ = false;
  // Bumped for every pop-up request the list needs; requests go out in the order of the state
  // changes, the latest state winning, whichever task publishes first.
  std::uint32_t popupRevision_ = 0;
  Mutex publishing_;
  std::uint32_t popupSent_ = 0;  // under publishing_

  AudioPort* audio_ = nullptr;
  TimerPort* timers_ = nullptr;
  std::uint32_t soundFirstWord_ = 0;
  std::uint32_t soundSecondWord_ = 0;
};

// The device's one Alarms server, made on first use.
Alarms& alarms();

// The Alarms row of the task table: makes the server's queue (forwarded to the start-up task's
// shared queue), switches the alarms off in a factory test start mode and registers component 2.
void alarmsServerEntry(void* registration);

}  // namespace r50
