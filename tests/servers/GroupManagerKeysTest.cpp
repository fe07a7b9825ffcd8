// The group manager's key half in virtual time: key scripts against the window codes a fake
// window receives, at their exact device times.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "graphics/DisplaySettings.h"
#include "tests/servers/GroupManagerHarness.h"

namespace r50::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr bool P = true;   // press
constexpr bool R = false;  // release

// A sonar chart page that asks for the arrows to repeat, as every form with focus navigation
// does, shown alone on the screen.
class KeyDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ManagerRig::storeSonarMode(1001);
    rig.factory.behaviours[1001] = {true, chords, false};
    rig.startInterface();
    ASSERT_EQ(rig.manager->paneCount(), 1);
    rig.log.lines.clear();
  }
  // The key codes (1..28) the page received, as "code@ms".
  std::vector<std::string> keyCodes() const {
    std::vector<std::string> codes;
    for (const std::string& line : rig.log.with("1001:")) {
      if (std::stoi(line) >= 1 && std::stoi(line) <= 28) codes.push_back(line);
    }
    return codes;
  }
  bool chords = false;
  ManagerRig rig;
};

struct ScriptCase {
  const char* name;
  std::vector<KeyStep> script;
  std::vector<std::string> codes;
};

class KeyScripts : public KeyDispatch, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(KeyScripts, GiveTheirWindowCodesAtTheirTimes) {
  rig.play(GetParam().script);
  rig.runUntil(rig.log.now + 2000);
  EXPECT_THAT(keyCodes(), ElementsAreArray(GetParam().codes));
}

INSTANTIATE_TEST_SUITE_P(
    GroupManager, KeyScripts,
    ::testing::Values(
        ScriptCase{"ArrowTapped", {{0, P, KeyUp}, {100, R, KeyUp}}, {"1@0", "2@100"}},
        // Repeat after 500 ms, then at the window's 200 ms.
        ScriptCase{"ArrowHeldRepeats", {{0, P, KeyDown}, {1000, R, KeyDown}},
                   {"3@0", "3@500", "3@700", "3@900", "4@1000"}},
        ScriptCase{"KeyWithoutRepeatHeld", {{0, P, KeyEnter}, {1000, R, KeyEnter}}, {"9@0", "10@1000"}},
        // ZIN gives its press only at the release when tapped, after 300 ms when held.
        ScriptCase{"ZoomInTapped", {{0, P, KeyZoomIn}, {200, R, KeyZoomIn}}, {"21@200", "22@200"}},
        ScriptCase{"ZoomInHeld", {{0, P, KeyZoomIn}, {800, R, KeyZoomIn}}, {"21@300", "21@800", "22@800"}},
        ScriptCase{"ZoomOutHeld", {{0, P, KeyZoomOut}, {400, R, KeyZoomOut}}, {"23@300", "23@400", "24@400"}},
        // The chord: 25 when the second is pressed, 26 when the second of the two is released.
        ScriptCase{"ZoomChord",
                   {{0, P, KeyZoomIn}, {100, P, KeyZoomOut}, {200, R, KeyZoomIn}, {500, R, KeyZoomOut}},
                   {"25@100", "26@500"}},
        ScriptCase{"ZoomChordAfterHold",
                   {{0, P, KeyZoomOut}, {400, P, KeyZoomIn}, {600, R, KeyZoomOut}, {700, R, KeyZoomIn}},
                   {"23@300", "25@400", "26@700"}},
        // A second key held with the first reaches a window without chords only as a release.
        ScriptCase{"SecondKeyWithoutChords",
                   {{0, P, KeyUp}, {100, P, KeyEnter}, {200, R, KeyEnter}, {300, R, KeyUp}},
                   {"1@0", "10@200", "2@300"}},
        // PWR tapped: its press and release reach the window twice, directly and as a key.
        ScriptCase{"PowerTapped", {{0, P, KeyPower}, {100, R, KeyPower}}, {"27@0", "27@0", "28@100", "28@100"}},
        // Held a second, PWR powers the unit off; its release then does nothing.
        ScriptCase{"PowerHeld", {{0, P, KeyPower}, {1500, R, KeyPower}}, {"27@0", "27@0"}}),
    [](const ::testing::TestParamInfo<ScriptCase>& param) { return std::string(param.param.name); });

class ChordKeyDispatch : public KeyDispatch {
 protected:
  ChordKeyDispatch() { chords = true; }
};

TEST_F(ChordKeyDispatch, AWindowThatTakesChordsGetsEveryKeyAndThePressOfTheKeyStillHeld) {
  rig.play({{0, P, KeyUp}, {100, P, KeyEnter}, {200, R, KeyEnter}, {300, R, KeyUp}});
  EXPECT_THAT(keyCodes(), ElementsAre("1@0", "9@100", "10@200", "1@200", "2@300"));
}

TEST_F(ChordKeyDispatch, HeldArrowsOfTheSameIntervalRepeatTogether) {
  rig.play({{0, P, KeyLeft}, {100, P, KeyUp}, {650, R, KeyUp}, {650, R, KeyLeft}});
  EXPECT_THAT(keyCodes(), ElementsAre("5@0", "1@100", "1@500", "5@500", "2@650", "5@650", "6@650"))
      << "in key map order; after UP is let go, LEFT is the first key and its press is sent again";
}

TEST_F(KeyDispatch, EveryPressClicksAndAKeyWithNoWindowIsRefusedOnceHoweverLongItIsHeld) {
  rig.play({{0, P, KeyUp}, {100, R, KeyUp}});
  EXPECT_THAT(rig.log.with("sound:"), ElementsAre("click@0"));

  // The page goes: a key now reaches nobody and is refused once, with no repeat.
  ManagerRig::storePage(3, 1, {ManagerRig::pane(5, 0, 0, 320, 320, 9)});
  rig.sender().setLayout(3, 1);
  rig.pump();
  ASSERT_EQ(rig.manager->paneCount(), 1);
  rig.log.lines.clear();
  rig.play({{0, P, KeyDown}, {2000, R, KeyDown}});
  rig.runUntil(rig.log.now + 1000);
  EXPECT_THAT(rig.log.with("sound:"), ElementsAre("refusal@" + std::to_string(rig.log.now - 3000)));
  EXPECT_THAT(keyCodes(), IsEmpty());

  // Its release cleared the key: the next press on a page is again a first key.
  ManagerRig::storeSonarMode(1001);
  rig.sender().setLayout(3, 0);
  rig.pump();
  rig.log.lines.clear();
  const std::uint32_t t = rig.log.now;
  rig.play({{0, P, KeyEnter}, {100, R, KeyEnter}});
  EXPECT_THAT(keyCodes(), ElementsAre("9@" + std::to_string(t), "10@" + std::to_string(t + 100)));
}

TEST_F(KeyDispatch, KeySoundsFollowTheSoundOptionsAndNeverSoundWhileSwitchedOff) {
  rig.sender().setSoundOptions(0x04000000 | 0x0000, 0);  // key sounds and refusals off
  rig.pump();
  rig.play({{0, P, KeyUp}, {100, R, KeyUp}});
  rig.sender().refuseKey();
  rig.pump();
  rig.sender().setSoundOptions(0x04000000 | 0x0101, 0);
  rig.pump();
  rig.sender().refuseKey();
  rig.sender().keyClick();
  rig.pump();
  EXPECT_THAT(rig.log.with("sound:"), ElementsAre("silent@0", "silent@100", "refusal@100", "click@100"));
}

TEST_F(KeyDispatch, ShortPowerPressesStepTheLightTenFiveOffThenTenAgain) {
  GraphicsRegistry& graphics = *rig.registry;
  auto brightness = [&] {
    DisplaySettings settings;
    graphics.readDisplaySettings(settings);
    return settings.brightness;
  };
  ASSERT_EQ(graphics.getLight(), 1) << "the start-up switches the light on";
  ASSERT_EQ(brightness(), 10);
  struct Step {
    std::int16_t brightness;
    std::uint8_t light;
  };
  for (const Step expected : {Step{5, 1}, Step{0, 0}, Step{10, 1}, Step{5, 1}}) {
    rig.play({{0, P, KeyPower}, {100, R, KeyPower}});
    EXPECT_EQ(brightness(), expected.brightness);
    EXPECT_EQ(graphics.getLight(), expected.light);
    EXPECT_EQ(rig.panel.light, expected.light) << "the LCD follows";
  }
  EXPECT_THAT(rig.log.with("exit"), IsEmpty());
}

TEST_F(KeyDispatch, PowerHeldASecondSavesTheSettingsAndEndsWithoutChangingTheLight) {
  DisplaySettings before;
  rig.registry->readDisplaySettings(before);
  dataStorage().store(40, 0, reinterpret_cast<const std::uint8_t*>("x"), 1);
  rig.play({{0, P, KeyPower}, {1500, R, KeyPower}});
  EXPECT_THAT(rig.log.with("exit"), ElementsAre("@1000"));
  DisplaySettings after;
  rig.registry->readDisplaySettings(after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(rig.registry->getLight(), 1);
  EXPECT_EQ(rig.timers.armed(), 0u) << "every timer of the unit stopped";
}

TEST_F(KeyDispatch, PowerHeldWithNoWindowStillPowersOff) {
  PaneElement empty;  // an all-zero identity: a pane without a window
  ManagerRig::storePage(3, 1, {empty});
  rig.sender().setLayout(3, 1);
  rig.pump();
  rig.log.lines.clear();
  rig.play({{0, P, KeyPower}, {1200, R, KeyPower}});
  EXPECT_THAT(rig.log.with("sound:"), ElementsAre("refusal@0"));
  EXPECT_THAT(rig.log.with("exit"), ElementsAre("@1000"));
}

TEST_F(KeyDispatch, TheInactivityTimerShowsPopupHelpAndTheNextKeyEndsIt) {
  rig.play({{0, P, KeyUp}, {100, R, KeyUp}});
  rig.runUntil(3200);
  // 3000 ms after the last key: the page is drawn with popup help.
  EXPECT_THAT(rig.log.with("1001:34"), ElementsAre("@3100"));
  rig.log.lines.clear();
  rig.play({{0, P, KeyUp}});
  EXPECT_THAT(rig.log.with("1001:"), ElementsAre("1@3200", "31@3200")) << "the key, then drawn without help";
  rig.sender().setPopupHelp(false);
  rig.pump();
  rig.play({{100, R, KeyUp}});
  rig.runUntil(10000);
  EXPECT_THAT(rig.log.with("1001:34"), IsEmpty());
}

TEST_F(KeyDispatch, TimersTheManagerForgetsAreCancelledSoFastTypingNeverFillsTheTable) {
  for (int i = 0; i < 200; ++i) rig.play({{0, P, KeyUp}, {20, R, KeyUp}, {20, P, KeyZoomIn}, {40, R, KeyZoomIn}});
  // The inactivity timer and the one-second tick are all that run.
  EXPECT_LE(rig.timers.armed(), 3u);
}

TEST_F(KeyDispatch, KeysWaitUntilTheRequestsBeforeThemAreHandled) {
  // A key and a layout change arrive together: the layout is in place before the key is taken.
  ManagerRig::storePage(3, 1, {ManagerRig::pane(1002)});
  rig.send(new KeyMessage(KeyServer::kKeyDown, 0, KeyEnter));
  rig.sender().setLayout(3, 1);
  rig.pump();
  EXPECT_THAT(rig.log.with("1002:9"), ElementsAre("@0"));
  EXPECT_THAT(rig.log.with("1001:9"), IsEmpty());
}

}  // namespace
}  // namespace r50::test
