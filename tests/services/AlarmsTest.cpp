// The Alarms server with stand-ins for the audio server, the event generator's timers and the
// group manager's queue, driven on the test's thread: the list's order, the head's sound and pop-up, the
// time-outs and the choice of sound.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/ComponentDirectory.h"
#include "kernel/ComponentId.h"
#include "kernel/MessageQueue.h"
#include "services/Alarms.h"
#include "storage/DataStorage.h"
#include "storage/SettingsRecords.h"
#include "tests/services/AlarmFakes.h"

namespace r50::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The group manager's queue, registered once for the whole test program.
MessageQueue& groupManagerQueue() {
  static MessageQueue* queue = [] {
    auto* q = new MessageQueue;
    componentDirectory().registerProvider(GroupManagerId, kServerKind, q->id(), {1, 0, 0});
    return q;
  }();
  return *queue;
}

class AlarmsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int record : {46, 47, 48, 49, 50, 51, 52, 62, 63, SettingsRecord::Language}) dataStorage().remove(record);
    // Whatever an earlier test left.
    for (SharedHandle<Message> left; groupManagerQueue().get(left) == ResultOk;) {
    }
    own_ = new MessageQueue;
    server_ = new Alarms;
    server_->start(own_->id());
    server_->link(&sound_, &timers_);
    server_->setSoundSettings(kSoundsOn, 0);
  }
  void TearDown() override {
    delete server_;
    delete own_;
  }

  Alarms& alarms() { return *server_; }

  // What the group manager received since the last call.
  std::vector<std::string> requests() {
    std::vector<std::string> out;
    SharedHandle<Message> message;
    while (groupManagerQueue().get(message) == ResultOk) {
      // Every request names the Alarms server's queue as its sender.
      if (const auto* request = dynamic_cast<const GroupManagerRequest*>(message.get())) {
        EXPECT_EQ(request->sender, own_->id());
      }
      char text[64];
      describeRequest(*message, text, sizeof text);
      out.emplace_back(text);
    }
    return out;
  }
  // What the sound side was asked since the last call.
  std::vector<std::string> sounds() {
    std::vector<std::string> out(sound_.log.lines, sound_.log.lines + sound_.log.count);
    sound_.log.clear();
    return out;
  }
  // The active alarms' types, head first.
  std::vector<std::uint32_t> active() {
    std::vector<std::uint32_t> out;
    std::uint32_t id;
    std::uint16_t sequence;
    for (std::uint16_t i = 0; alarms().activeAt(i, id, sequence); ++i) out.push_back(id);
    return out;
  }
  std::string headText() {
    Alarms::Shown shown;
    if (!alarms().head(shown)) return "(none)";
    std::string text;
    for (const TextCell cell : shown.text.cells()) text += static_cast<char>(cell.code);
    return text;
  }
  void storeRecord(int record, std::vector<std::uint8_t> bytes) {
    ASSERT_EQ(dataStorage().store(record, 0, bytes.data(), bytes.size()), StorageOk);
  }

  FakeAudio sound_;
  FakeTimers timers_;
  MessageQueue* own_ = nullptr;
  Alarms* server_ = nullptr;
};

TEST_F(AlarmsTest, AHigherPriorityAlarmTakesTheHeadAndClearingItBringsTheOtherBack) {
  alarms().raise(DeepAlarm, String(" 120"));
  EXPECT_THAT(sounds(), ElementsAre("play builtin 0/0 mode 0 id 0"));
  EXPECT_THAT(requests(), ElementsAre("open 2/8/0"));
  EXPECT_EQ(headText(), "Deep Alarm 120");

  alarms().raise(ShallowAlarm);
  EXPECT_THAT(active(), ElementsAre(ShallowAlarm, DeepAlarm));
  EXPECT_THAT(sounds(), ElementsAre("stop 0", "play builtin 1/0 mode 0 id 1"));
  // Asked again: the group manager replaces the pop-up, which now shows the new head.
  EXPECT_THAT(requests(), ElementsAre("open 2/8/0"));
  EXPECT_EQ(headText(), "Shallow Alarm");

  alarms().clear(ShallowAlarm);
  EXPECT_THAT(active(), ElementsAre(DeepAlarm));
  EXPECT_THAT(sounds(), ElementsAre("stop 1", "play builtin 0/0 mode 0 id 2"));
  EXPECT_THAT(requests(), ElementsAre("open 2/8/0"));
  EXPECT_EQ(headText(), "Deep Alarm 120");

  alarms().clear(DeepAlarm);
  EXPECT_THAT(active(), IsEmpty());
  EXPECT_THAT(sounds(), ElementsAre("stop 2"));
  EXPECT_THAT(requests(), ElementsAre("close 2/8/0"));
  EXPECT_FALSE(alarms().popupShown());
  EXPECT_EQ(alarms().playId(), AudioPort::kNoPlay);
}

TEST_F(AlarmsTest, ALowerPriorityAlarmQueuesBehindTheHeadWithoutSoundOrPopUp) {
  alarms().raise(ShallowAlarm);
  sounds();
  requests();
  alarms().raise(DeepAlarm);
  alarms().raise(ZoneAlarm);
  EXPECT_THAT(active(), ElementsAre(ShallowAlarm, DeepAlarm, ZoneAlarm));
  EXPECT_THAT(sounds(), IsEmpty());
  EXPECT_THAT(requests(), IsEmpty());
  // An alarm of equal priority goes behind those already there.
  alarms().raise(DemoModeAlarm);
  EXPECT_THAT(active(), ElementsAre(ShallowAlarm, DeepAlarm, DemoModeAlarm, ZoneAlarm));
  // Clearing an alarm that is not the head, or one that is not active, changes nothing heard.
  alarms().clear(DeepAlarm);
  alarms().clear(CardTenMinutesAlarm);
  EXPECT_THAT(active(), ElementsAre(ShallowAlarm, DemoModeAlarm, ZoneAlarm));
  EXPECT_THAT(sounds(), IsEmpty());
  EXPECT_THAT(requests(), IsEmpty());
}

TEST_F(AlarmsTest, FiveMinutesLeftClearsTheTenMinuteWarning) {
  alarms().raise(CardTenMinutesAlarm);
  EXPECT_THAT(active(), ElementsAre(CardTenMinutesAlarm));
  alarms().raise(CardFiveMinutesAlarm);
  EXPECT_THAT(active(), ElementsAre(CardFiveMinutesAlarm));
  EXPECT_EQ(headText(), "Less than 5 minutes remaining of sonar chart logging to the MMC card.");
  EXPECT_THAT(sounds(), ElementsAre("play builtin 7/0 mode 0 id 0", "stop 0", "play builtin 8/0 mode 0 id 1"));
  EXPECT_THAT(requests(), ElementsAre("open 2/8/0", "close 2/8/0", "open 2/8/0"));
}

TEST_F(AlarmsTest, TheSameAlarmAgainChangesNothingButANewTextReplacesIt) {
  alarms().raise(DeepAlarm, String(" 120"));
  std::uint32_t id;
  std::uint16_t first;
  ASSERT_TRUE(alarms().activeAt(0, id, first));
  sounds();
  requests();

  alarms().raise(DeepAlarm, String(" 120"));
  std::uint16_t sequence;
  ASSERT_TRUE(alarms().activeAt(0, id, sequence));
  EXPECT_EQ(sequence, first);
  EXPECT_THAT(sounds(), IsEmpty());
  EXPECT_THAT(requests(), IsEmpty());
  // Every raise counts, even one that changes nothing.
  EXPECT_EQ(alarms().nextSequence(), first + 2);

  alarms().raise(DeepAlarm, String(" 130"));
  EXPECT_THAT(active(), ElementsAre(DeepAlarm));
  ASSERT_TRUE(alarms().activeAt(0, id, sequence));
  EXPECT_NE(sequence, first);
  EXPECT_EQ(headText(), "Deep Alarm 130");
  EXPECT_THAT(sounds(), ElementsAre("stop 0", "play builtin 0/0 mode 0 id 1"));
  EXPECT_THAT(requests(), ElementsAre("open 2/8/0"));

  // Replacing an alarm behind the head leaves the head alone.
  alarms().raise(ShallowAlarm);
  sounds();
  requests();
  alarms().raise(DeepAlarm, String(" 140"));
  EXPECT_THAT(active(), ElementsAre(ShallowAlarm, DeepAlarm));
  EXPECT_THAT(sounds(), IsEmpty());
  EXPECT_THAT(requests(), IsEmpty());
}

TEST_F(AlarmsTest, FishAlarmsOnlySoundTheirSoundPlaysOnAfterTheyAreGone) {
  for (std::uint32_t type : {FishAlarmSmall, FishAlarmMedium, FishAlarmLarge, FishAlarmHuge}) {
    alarms().raise(type);
    EXPECT_THAT(active(), IsEmpty()) << type;
    const std::string played = "play builtin " + std::to_string(type) + "/0 mode 0 id " +
                               std::to_string(sound_.current);
    // Nothing after the play: the sound is not stopped when the alarm goes.
    const std::vector<std::string> heard = sounds();
    ASSERT_FALSE(heard.empty()) << type;
    EXPECT_EQ(heard.back(), played) << type;
    EXPECT_TRUE(sound_.playing) << type;
    EXPECT_EQ(alarms().playId(), sound_.current) << type;
    EXPECT_THAT(requests(), IsEmpty()) << type;
    EXPECT_EQ(timers_.count, 0) << type;
  }
  // The next alarm's sound replaces the last fish's, as any new head's does.
  alarms().raise(DeepAlarm);
  EXPECT_THAT(sounds(), ElementsAre("stop 3", "play builtin 0/0 mode 0 id 4"));
}

// The zone alarm (do not interrupt) is raised again with every column while the echo stays. A
// fish alarm in between is heard in full; then the zone alarm sounds again at its next raise.
TEST_F(AlarmsTest, AZoneAlarmWhoseSoundWasRefusedPlaysAgainWhenNothingElsePlays) {
  alarms().raise(ZoneAlarm);
  EXPECT_THAT(sounds(), ElementsAre("play builtin 2/0 mode 1 id 0"));
  alarms().raise(FishAlarmLarge);
  EXPECT_THAT(active(), ElementsAre(ZoneAlarm));
  // The fish sound replaces the zone's; the zone alarm, head again, does not cut into it.
  EXPECT_THAT(sounds(), ElementsAre("stop 0", "play builtin 5/0 mode 0 id 1", "refused builtin 2/0"));
  EXPECT_EQ(alarms().playId(), 1);

  alarms().raise(ZoneAlarm);  // the fish sound still plays
  EXPECT_THAT(sounds(), ElementsAre("refused builtin 2/0"));
  sound_.finish();
  alarms().raise(ZoneAlarm);
  EXPECT_THAT(sounds(), ElementsAre("play builtin 2/0 mode 1 id 2"));
  alarms().raise(ZoneAlarm);  // heard now: nothing more to do
  EXPECT_THAT(sounds(), IsEmpty());
  EXPECT_THAT(requests(), IsEmpty());
}

TEST_F(AlarmsTest, AFishAlarmBehindAHigherAlarmIsNotHeard) {
  alarms().raise(DeepAlarm);
  sounds();
  requests();
  alarms().raise(FishAlarmSmall);
  EXPECT_THAT(active(), ElementsAre(DeepAlarm));
  EXPECT_THAT(sounds(), IsEmpty());
  EXPECT_THAT(requests(), IsEmpty());
}

TEST_F(AlarmsTest, DemoModeEndsWhenItsTimerRunsOut) {
  alarms().raise(DemoModeAlarm);
  EXPECT_EQ(headText(), "Demo Mode");
  ASSERT_EQ(timers_.count, 1);
  EXPECT_EQ(timers_.armed[0].ms, 5000u);
  EXPECT_EQ(timers_.armed[0].owner, own_->id());
  std::uint32_t id;
  std::uint16_t sequence;
  ASSERT_TRUE(alarms().activeAt(0, id, sequence));
  EXPECT_EQ(timers_.armed[0].tag, sequence);
  EXPECT_THAT(requests(), ElementsAre("open 2/8/0"));

  // Other messages, and expiries of other sequence numbers, end nothing.
  alarms().handle(SharedHandle<Message>(new Message(EventGeneratorId, 1)));
  alarms().handle(SharedHandle<Message>(new FakeExpiry(static_cast<std::uint16_t>(sequence + 1))));
  alarms().handle(SharedHandle<Message>(new Message(AlarmsId, 0)));
  EXPECT_THAT(active(), ElementsAre(DemoModeAlarm));

  alarms().handle(SharedHandle<Message>(new FakeExpiry(sequence)));
  EXPECT_THAT(active(), IsEmpty());
  EXPECT_THAT(requests(), ElementsAre("close 2/8/0"));
  // Alarms without a time-out arm no timer.
  alarms().raise(DeepAlarm);
  alarms().raise(ZoneAlarm);
  EXPECT_EQ(timers_.count, 1);
}

TEST_F(AlarmsTest, DismissingThePopUpEndsTheAlarmItShows) {
  alarms().raise(DeepAlarm);
  alarms().raise(ShallowAlarm);
  Alarms::Shown shown;
  ASSERT_TRUE(alarms().head(shown));
  EXPECT_EQ(shown.id, ShallowAlarm);
  requests();
  alarms().dismiss(shown.sequence);
  EXPECT_THAT(active(), ElementsAre(DeepAlarm));
  EXPECT_THAT(requests(), ElementsAre("open 2/8/0"));
  // A pop-up dismissed after its alarm ended changes nothing.
  alarms().dismiss(shown.sequence);
  EXPECT_THAT(active(), ElementsAre(DeepAlarm));
  EXPECT_THAT(requests(), IsEmpty());
}

TEST_F(AlarmsTest, SwitchedOffNothingIsRaised) {
  alarms().setEnabled(false);
  for (std::uint32_t type = 0; type < kAlarmTypeCount; ++type) alarms().raise(type);
  EXPECT_THAT(active(), IsEmpty());
  EXPECT_THAT(sounds(), IsEmpty());
  EXPECT_THAT(requests(), IsEmpty());
  EXPECT_EQ(timers_.count, 0);
}

TEST_F(AlarmsTest, TypesOutsideTheTableAreIgnored) {
  for (std::uint32_t type : {10u, 11u, 0xFFFFu, 0xFFFFFFFFu}) alarms().raise(type);
  EXPECT_THAT(active(), IsEmpty());
  EXPECT_THAT(sounds(), IsEmpty());
  EXPECT_EQ(alarms().nextSequence(), 0);
}

TEST_F(AlarmsTest, TheSoundFollowsTheStyleTheUserRecordAndTheAlarmSoundSwitch) {
  struct Case {
    const char* what;
    std::uint32_t firstWord;
    std::uint32_t secondWord;
    std::vector<std::uint8_t> record;  // record 46 (deep alarm); empty: none
    const char* played;
  };
  const Case cases[] = {
      {"beeps", 0x04000101, 0, {}, "builtin 0/0"},
      {"sound effects", 0x04000100, 1, {}, "builtin 0/1"},
      {"songs", 0x04000101, 2, {}, "builtin 0/2"},
      {"a style the unit does not know", 0x04000101, 3, {}, "builtin 0/0"},
      {"a negative style", 0x04000101, 0xFFFFFFFF, {}, "builtin 0/0"},
      {"a user sound", 0x04000101, 1, {'S', 1, 2, 3}, "stored 4"},
      {"a user sound that does not read", 0x04000101, 2, {'X', 1, 2, 3}, "builtin 0/2"},
      {"alarm sounds off", 0x04000001, 1, {'S', 1, 2, 3}, "tones 0/1"},
      {"nothing told yet", 0, 0, {'S', 1, 2, 3}, "tones 0/1"},
  };
  for (const Case& c : cases) {
    dataStorage().remove(46);
    if (!c.record.empty()) storeRecord(46, c.record);
    alarms().setSoundSettings(c.firstWord, c.secondWord);
    alarms().raise(DeepAlarm);
    ASSERT_TRUE(sound_.playing) << c.what;
    EXPECT_STREQ(sound_.playingName, c.played) << c.what;
    alarms().clear(DeepAlarm);
  }
  // The demo notice has no user sound.
  alarms().setSoundSettings(kSoundsOn, 0);
  alarms().raise(DemoModeAlarm);
  EXPECT_STREQ(sound_.playingName, "builtin 9/0");
}

TEST_F(AlarmsTest, TheTextIsInTheUnitsLanguage) {
  const auto storeLanguage = [&](std::uint32_t language) {
    storeRecord(SettingsRecord::Language, {static_cast<std::uint8_t>(language), static_cast<std::uint8_t>(language >> 8),
                                          static_cast<std::uint8_t>(language >> 16),
                                          static_cast<std::uint8_t>(language >> 24)});
  };
  storeLanguage(2);
  alarms().raise(DeepAlarm, String(" 120"));
  EXPECT_EQ(headText(), "Tiefenalarm 120");
  storeLanguage(4);
  alarms().raise(ShallowAlarm);
  EXPECT_EQ(headText(), "Allarme bassofondo");
  // A language the unit does not have shows English.
  storeLanguage(1000);
  alarms().raise(DemoModeAlarm);
  alarms().clear(ShallowAlarm);
  alarms().clear(DeepAlarm);
  EXPECT_EQ(headText(), "Demo Mode");
}

}  // namespace
}  // namespace r50::test
