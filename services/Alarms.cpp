#include "services/Alarms.h"

#include "foundation/SharedArray.h"
#include "kernel/ComponentDirectory.h"
#include "kernel/ComponentId.h"
#include "kernel/Initialization.h"
#include "kernel/MessageQueue.h"
#include "kernel/ServerRegistration.h"
#include "servers/GroupManagerRequests.h"
#include "servers/WindowIds.h"
#include "services/SoundProgram.h"
#include "storage/DataStorage.h"
#include "storage/SettingsRecords.h"

namespace r50 {

namespace {
// What an alarm plays while alarm sounds are switched off: one silent tone.
constexpr ToneStep kSilence{0, 1};
}  // namespace

void Alarms::start(QueueId ownQueue) {
  Mutex::Guard guard(mutex_);
  ownQueue_ = ownQueue;
}

void Alarms::link(AudioPort* audio, TimerPort* timers) {
  Mutex::Guard guard(mutex_);
  audio_ = audio;
  timers_ = timers;
}

void Alarms::setSoundSettings(std::uint32_t firstWord, std::uint32_t secondWord) {
  Mutex::Guard guard(mutex_);
  soundFirstWord_ = firstWord;
  soundSecondWord_ = secondWord;
}

void Alarms::setEnabled(bool enabled) {
  Mutex::Guard guard(mutex_);
  enabled_ = enabled;
}

bool Alarms::enabled() {
  Mutex::Guard guard(mutex_);
  return enabled_;
}

// ---- raise and clear ---------------------------------------------------------------------------

void Alarms::raise(std::uint32_t type, const String& extra) {
  if (type >= kAlarmTypeCount || !enabled()) return;
  const AlarmType& row = kAlarmTypes[type];

  // The sound and the text are made before the mutex is taken: they read the settings store.
  AudioProgramHandle sound = chooseSound(row);
  for (std::uint32_t cleared = 0; cleared < kAlarmTypeCount; ++cleared) {
    if ((row.clears >> cleared & 1u) != 0) clear(cleared);
  }
  String text = row.text != nullptr ? row.text->text(language()) : String();
  text.append(extra);

  std::uint16_t sequence = 0;
  bool timed = false;
  TimerPort* timers = nullptr;
  QueueId owner;
  {
    Mutex::Guard guard(mutex_);
    if (!enabled_) return;
    sequence = sequence_++;
    const SharedHandle<Entry> entry(new Entry);
    if (!entry) return;  // heap exhausted: the alarm is lost
    entry->id = type;
    entry->playMode = row.playMode;
    entry->priority = row.priority;
    entry->sound = sound;
    entry->text = text;
    entry->sequence = sequence;

    Entry* same = find(type);
    if (same != nullptr && same->priority == entry->priority && same->playMode == entry->playMode &&
        same->text == entry->text) {
      // Raised again as it is: nothing changes. A head whose sound was refused gets another
      // chance, if nothing plays now.
      if (same == active_.first() && headRefused_) playHead(*same, AudioPort::DoNotInterrupt);
    } else {
      const SharedHandle<Entry> headBefore(active_.first());
      if (same != nullptr) active_.remove(*same);
      insert(entry);
      if (active_.first() != headBefore.get()) updateHead(false);
      if (row.timeoutSeconds == 0) {
        // An alarm that only sounds: gone at once, its sound plays on.
        remove(*entry, true);
      } else if (row.timeoutSeconds <= kLongestTimeout) {
        timed = true;
      }
    }
    timers = timers_;
    owner = ownQueue_;
  }
  publishPopup();
  // A timer that cannot be armed leaves the alarm active until it is cleared otherwise.
  if (timed && timers != nullptr) timers->startOneShot(row.timeoutSeconds * 1000u, sequence, owner);
}

void Alarms::clear(std::uint32_t id) {
  {
    Mutex::Guard guard(mutex_);
    Entry* entry = find(id);
    if (entry == nullptr) return;
    remove(*entry, false);
  }
  publishPopup();
}

void Alarms::handle(const SharedHandle<Message>& message) {
  if (!message) return;
  TimerPort* timers;
  {
    Mutex::Guard guard(mutex_);
    timers = timers_;
  }
  std::uint16_t sequence = 0;
  if (timers != nullptr && timers->oneShotExpiry(*message, sequence)) removeSequence(sequence);
}

void Alarms::dismiss(std::uint16_t sequence) { removeSequence(sequence); }

void Alarms::removeSequence(std::uint16_t sequence) {
  {
    Mutex::Guard guard(mutex_);
    Entry* entry = findSequence(sequence);
    if (entry == nullptr) return;
    remove(*entry, false);
  }
  publishPopup();
}

// ---- the list and its head ---------------------------------------------------------------------

Alarms::Entry* Alarms::find(std::uint32_t id) const {
  for (Entry* entry = active_.first(); entry != nullptr; entry = HandleList<Entry>::next(*entry)) {
    if (entry->id == id) return entry;
  }
  return nullptr;
}

Alarms::Entry* Alarms::findSequence(std::uint16_t sequence) const {
  for (Entry* entry = active_.first(); entry != nullptr; entry = HandleList<Entry>::next(*entry)) {
    if (entry->sequence == sequence) return entry;
  }
  return nullptr;
}

// After every entry of equal or higher priority, before the first of lower priority.
void Alarms::insert(const SharedHandle<Entry>& entry) {
  Entry* before = active_.first();
  while (before != nullptr && before->priority >= entry->priority) before = HandleList<Entry>::next(*before);
  active_.insertBefore(entry, before);
}

void Alarms::remove(Entry& entry, bool keepSound) {
  const bool wasHead = active_.first() == &entry;
  active_.remove(entry);
  if (wasHead) updateHead(keepSound);
}

void Alarms::updateHead(bool keepSound) {
  if (!keepSound && playId_ != AudioPort::kNoPlay) {
    if (audio_ != nullptr) audio_->stop(playId_);
    playId_ = AudioPort::kNoPlay;
  }
  headRefused_ = false;
  Entry* head = active_.first();
  if (head == nullptr) {
    if (popupShown_) setPopup(false);
    return;
  }
  playHead(*head, keepSound ? AudioPort::DoNotInterrupt : head->playMode);
  if (!head->text.isEmpty()) {
    setPopup(true);  // asked again for a new head: the group manager replaces the pop-up
  } else if (popupShown_) {
    setPopup(false);
  }
}

void Alarms::playHead(Entry& head, std::uint32_t mode) {
  if (audio_ == nullptr || !head.sound) return;
  const std::int32_t id = audio_->play(head.sound, mode);
  headRefused_ = id == AudioPort::kNoPlay;
  if (id != AudioPort::kNoPlay) playId_ = id;
}

void Alarms::setPopup(bool shown) {
  popupShown_ = shown;
  ++popupRevision_;
}

void Alarms::publishPopup() {
  Mutex::Guard order(publishing_);
  bool shown;
  std::uint32_t revision;
  QueueId from;
  {
    Mutex::Guard guard(mutex_);
    shown = popupShown_;
    revision = popupRevision_;
    from = ownQueue_;
  }
  if (revision == popupSent_) return;
  popupSent_ = revision;
  // A request the group manager's queue refuses (or one sent before the manager registered) is
  // lost, as every request of the unit is.
  GroupManagerClient manager = GroupManagerClient::find(from);
  if (shown) {
    manager.openWindow(WindowIds::AlarmPopup);
  } else {
    manager.closeWindow(WindowIds::AlarmPopup);
  }
}

// ---- sound and text ----------------------------------------------------------------------------

AudioProgramHandle Alarms::chooseSound(const AlarmType& type) {
  AudioPort* audio;
  std::uint32_t first;
  std::uint32_t second;
  {
    Mutex::Guard guard(mutex_);
    audio = audio_;
    first = soundFirstWord_;
    second = soundSecondWord_;
  }
  if (audio == nullptr) return AudioProgramHandle();
  if ((first >> 8 & 0xFFu) == 0) return audio->tones(&kSilence, 1);
  // A style the settings do not know (a foreign record) plays as beeps.
  const std::int32_t stored = static_cast<std::int32_t>(second);
  const int style = stored >= 0 && stored < kSoundStyles ? stored : BeepsStyle;
  if (type.soundRecord >= 0) {
    SharedArray<std::uint8_t> bytes;
    if (dataStorage().read(type.soundRecord, 0, bytes) == StorageOk && bytes.size() != 0) {
      AudioProgramHandle recorded = audio->storedSound(bytes.data(), bytes.size());
      if (recorded) return recorded;
    }
  }
  return audio->builtInSound(type.builtInSound, style);
}

int Alarms::language() {
  SharedArray<std::uint8_t> bytes;
  if (dataStorage().read(SettingsRecord::Language, 0, bytes) != StorageOk || bytes.size() < 4) return 0;
  const std::uint32_t value = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                              static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  // Out of the table's range: the text shows in English.
  return value < static_cast<std::uint32_t>(kLanguageCount) ? static_cast<int>(value) : 0;
}

// ---- inspection --------------------------------------------------------------------------------

bool Alarms::head(AlarmShown& out) {
  Mutex::Guard guard(mutex_);
  const Entry* first = active_.first();
  if (first == nullptr) return false;
  out.id = first->id;
  out.sequence = first->sequence;
  out.text = first->text;
  return true;
}

std::uint16_t Alarms::activeCount() {
  Mutex::Guard guard(mutex_);
  return active_.count();
}

bool Alarms::activeAt(std::uint16_t index, std::uint32_t& id, std::uint16_t& sequence) {
  Mutex::Guard guard(mutex_);
  const Entry* entry = active_.first();
  for (std::uint16_t i = 0; entry != nullptr && i < index; ++i) entry = HandleList<Entry>::next(*entry);
  if (entry == nullptr) return false;
  id = entry->id;
  sequence = entry->sequence;
  return true;
}

bool Alarms::popupShown() {
  Mutex::Guard guard(mutex_);
  return popupShown_;
}

std::uint32_t Alarms::popupRequests() {
  Mutex::Guard guard(mutex_);
  return popupRevision_;
}

std::int32_t Alarms::playId() {
  Mutex::Guard guard(mutex_);
  return playId_;
}

std::uint16_t Alarms::nextSequence() {
  Mutex::Guard guard(mutex_);
  return sequence_;
}

// ---- the hosted server -------------------------------------------------------------------------

Alarms& alarms() {
  // Lives for the whole run, like the unit's: made once, never freed.
  static Alarms* server = new Alarms;
  return *server;
}

namespace {
void handleAlarmsMessage(SharedHandle<Message>& message) {
  alarms().handle(message);
  message.reset();
}
}  // namespace

void alarmsServerEntry(void* argument) {
  auto& registration = *static_cast<ServerRegistration*>(argument);
  // Kept for the life of the process, like the unit's static queue.
  auto* queue = new MessageQueue;
  queue->setForward(registration.sharedQueue->id());
  alarms().start(queue->id());
  alarms().setEnabled(Kernel::instance().startMode().alarmsEnabled);
  registration.queueIndex = static_cast<std::int16_t>(queue->id().slot);
  registration.handler = &handleAlarmsMessage;
  static Mutex registering;
  Mutex::Guard guard(registering);
  componentDirectory().registerProvider(AlarmsId, kServerKind, queue->id(), ComponentInfo{1, 0, 0});
}

}  // namespace r50
