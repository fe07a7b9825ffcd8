/*
 * These tests drive KeyPad with host key events, mouse presses, moves and releases, and focus
 * loss. Each test checks two things: the button bitmask that every call returns, and the device
 * calls that a RecordingLink collects. KeyPad takes the link when it is built and reports key
 * changes through reportKeys. shownPressed tells what the faceplate currently shows. Button
 * indexes are looked up by name in keyButtons(), and a last test checks the button table's
 * geometry against the LCD and faceplate bounds.
 */
#include "host/desktop/KeyPad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace r50::desktop {
namespace {

// Records the device calls as "+9" (pressed) and "-9" (released), one string per bracket.
class RecordingLink : public DeviceLink {
 public:
  // Keys reported in a single call are joined into one string, so a release of {4, 11, 0} records
  // "-4-11-0".
  void reportKeys(KeyChange change, std::span<const std::int32_t> keys) override {
    std::string call;
    for (std::int32_t key : keys) {
      call += (change == KeyChange::Pressed ? "+" : "-") + std::to_string(key);
    }
    calls.push_back(call);
  }
  // Shutdown always answers as sent, and refresh is ignored, so only key reports are recorded.
  bool requestShutdown() override { return true; }
  void requestRefresh() override {}
  std::vector<std::string> calls;
};

// This is a linear search by name that returns -1 when no button matches, which the parameterised
// test asserts against before using the result as a shift count.
int buttonNamed(const std::string& name) {
  for (int i = 0; i < kKeyButtonCount; ++i) {
    if (name == keyButtons()[i].name) return i;
  }
  return -1;
}

// Integer halving keeps the point inside the bounds: a rect at x 10 with width 5 gives a centre x
// of 12.
Point centreOf(int button) {
  const Rect& r = keyButtons()[button].bounds;
  return {r.x + r.width / 2, r.y + r.height / 2};
}

// Each row names a host key, the button it should light, and the device key number expected in the
// link's calls.
struct HostKeyCase {
  HostKey key;
  const char* button;
  std::int32_t deviceKey;
};

class HostKeyTable : public testing::TestWithParam<HostKeyCase> {};

// Every host key of the table reaches its device key with exactly one press and one release,
// and shows its button pressed in between.
TEST_P(HostKeyTable, PressesAndReleasesItsDeviceKeyOnce) {
  const HostKeyCase& c = GetParam();
  RecordingLink link;
  KeyPad pad(link);
  const int button = buttonNamed(c.button);
  ASSERT_GE(button, 0);

  // The returned mask carries bit `button` when the shown state changes; auto-repeat calls return
  // 0 and send nothing to the link.
  EXPECT_EQ(pad.hostKeyDown(c.key, false), 1u << button);
  EXPECT_TRUE(pad.shownPressed(button));
  EXPECT_EQ(pad.hostKeyDown(c.key, true), 0u) << "auto-repeat";
  EXPECT_EQ(pad.hostKeyUp(c.key, true), 0u) << "auto-repeat";
  EXPECT_EQ(pad.hostKeyUp(c.key, false), 1u << button);
  EXPECT_FALSE(pad.shownPressed(button));

  const std::string code = std::to_string(c.deviceKey);
  // Exactly two calls are expected, which proves the auto-repeat events added no report.
  EXPECT_EQ(link.calls, (std::vector<std::string>{"+" + code, "-" + code}));
}

// ZOUT and ZIN each appear twice, once per host key, and both host keys must yield the same device
// key.
INSTANTIATE_TEST_SUITE_P(
    AllKeys, HostKeyTable,
    testing::Values(HostKeyCase{HostKey::PadMinus, "ZOUT", 9}, HostKeyCase{HostKey::LetterA, "ZOUT", 9},
                    HostKeyCase{HostKey::PadPlus, "ZIN", 10}, HostKeyCase{HostKey::LetterZ, "ZIN", 10},
                    HostKeyCase{HostKey::F1, "PAGES", 8}, HostKeyCase{HostKey::F3, "WAYPOINT", 12},
                    HostKeyCase{HostKey::F2, "MENU", 4}, HostKeyCase{HostKey::Escape, "EXIT", 5},
                    HostKeyCase{HostKey::Enter, "ENTER", 6}, HostKeyCase{HostKey::End, "POWER", 11},
                    HostKeyCase{HostKey::Up, "UPARROW", 0}, HostKeyCase{HostKey::Down, "DOWNARROW", 1},
                    HostKeyCase{HostKey::Left, "LEFTARROW", 2},
                    HostKeyCase{HostKey::Right, "RIGHTARROW", 3}));

TEST(KeyPad, KeysWithoutAButtonDoNothing) {
  RecordingLink link;
  KeyPad pad(link);
  EXPECT_EQ(pad.hostKeyDown(HostKey::None, false), 0u);
  EXPECT_EQ(pad.hostKeyUp(HostKey::None, false), 0u);
  // A release whose press the window never saw (the key was down before it had the focus).
  EXPECT_EQ(pad.hostKeyUp(HostKey::Enter, false), 0u);
  EXPECT_TRUE(link.calls.empty());
}

// Both host keys of ZOUT, and the mouse, hold the one device key: pressed when the first takes
// hold, released when the last lets go.
TEST(KeyPad, SeveralHoldersOfOneKeyGiveOnePressAndOneRelease) {
  RecordingLink link;
  KeyPad pad(link);
  const int zout = buttonNamed("ZOUT");
  pad.hostKeyDown(HostKey::LetterA, false);
  pad.hostKeyDown(HostKey::PadMinus, false);
  pad.mousePress(zout);
  pad.hostKeyUp(HostKey::LetterA, false);
  pad.mouseRelease();
  // After A and the mouse have let go, PadMinus still holds ZOUT, so it stays lit and no release
  // has been reported yet.
  EXPECT_TRUE(pad.shownPressed(zout));
  pad.hostKeyUp(HostKey::PadMinus, false);
  EXPECT_FALSE(pad.shownPressed(zout));
  EXPECT_EQ(link.calls, (std::vector<std::string>{"+9", "-9"}));
}

TEST(KeyPad, DraggingOffAHeldKeyReleasesItOnce) {
  RecordingLink link;
  KeyPad pad(link);
  const int enter = buttonNamed("ENTER");
  const Rect bounds = keyButtons()[enter].bounds;

  // mousePress takes a button index, not a point; only keyButtonAt maps a point to an index.
  EXPECT_EQ(pad.mousePress(enter), 1u << enter);
  EXPECT_EQ(pad.mouseMove({bounds.x + 1, bounds.y + 1}), 0u) << "still on the key";
  // right() is exclusive, so x equal to right() is the first column outside the key.
  EXPECT_EQ(pad.mouseMove({bounds.right(), bounds.y + 1}), 1u << enter) << "one past the edge";
  EXPECT_FALSE(pad.shownPressed(enter));
  // Back over the key and let go there: the key stays released.
  EXPECT_EQ(pad.mouseMove(centreOf(enter)), 0u);
  EXPECT_EQ(pad.mouseRelease(), 0u);
  EXPECT_EQ(link.calls, (std::vector<std::string>{"+6", "-6"}));
}

TEST(KeyPad, ClickOnAKeyPressesAndReleasesIt) {
  RecordingLink link;
  KeyPad pad(link);
  // The index comes from hit-testing the key's centre, so this test also checks that keyButtonAt
  // finds UPARROW.
  const int up = keyButtonAt(centreOf(buttonNamed("UPARROW")));
  pad.mousePress(up);
  pad.mouseRelease();
  EXPECT_EQ(link.calls, (std::vector<std::string>{"+0", "-0"}));
}

TEST(KeyPad, TheLogoShowsPressedButReportsNothing) {
  RecordingLink link;
  KeyPad pad(link);
  const int product = keyButtonAt(centreOf(kProductButton));
  ASSERT_EQ(product, kProductButton);
  // The product button lights and unlights like a key but never reaches the link.
  EXPECT_EQ(pad.mousePress(product), 1u << product);
  EXPECT_EQ(pad.mouseRelease(), 1u << product);
  EXPECT_TRUE(link.calls.empty());
}

TEST(KeyPad, LosingTheFocusReleasesEveryHeldKeyInOneBracket) {
  RecordingLink link;
  KeyPad pad(link);
  pad.hostKeyDown(HostKey::Up, false);
  pad.hostKeyDown(HostKey::End, false);
  pad.mousePress(buttonNamed("MENU"));
  // The calls made by the three presses are cleared so that only the bracket from releaseAll is
  // compared.
  link.calls.clear();

  EXPECT_NE(pad.releaseAll(), 0u);
  // One call carries all three held device keys, taken from the table: MENU 4, POWER 11 and UP 0.
  EXPECT_EQ(link.calls, (std::vector<std::string>{"-4-11-0"}));
  // Nothing is left to release: the late key-ups and mouse release report nothing.
  pad.hostKeyUp(HostKey::Up, false);
  pad.mouseRelease();
  // A second releaseAll finds nothing held and returns an empty mask.
  EXPECT_EQ(pad.releaseAll(), 0u);
  EXPECT_EQ(link.calls.size(), 1u);
}

TEST(KeyButtonTable, ButtonsDoNotOverlapAndLieBesideTheScreen) {
  for (int i = 0; i < kKeyButtonCount; ++i) {
    const Rect& a = keyButtons()[i].bounds;
    EXPECT_GE(a.x, kLcdRect.right()) << keyButtons()[i].name;
    EXPECT_LE(a.right(), kFaceplateWidth);
    EXPECT_LE(a.bottom(), kFaceplateHeight);
    for (int j = i + 1; j < kKeyButtonCount; ++j) {
      const Rect& b = keyButtons()[j].bounds;
      // Rects are half-open, so two rects are apart when one ends at or before the other starts on
      // either axis; shared edges count as apart.
      const bool apart = a.right() <= b.x || b.right() <= a.x || a.bottom() <= b.y || b.bottom() <= a.y;
      EXPECT_TRUE(apart) << keyButtons()[i].name << " and " << keyButtons()[j].name;
    }
  }
  EXPECT_EQ(keyButtonAt({kLcdRect.x + 5, kLcdRect.y + 5}), -1);
  EXPECT_EQ(keyButtonAt({530, 82}), -1) << "the rocker's centre is not a key";
}

}  // namespace
}  // namespace r50::desktop
