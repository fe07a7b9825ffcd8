// The message box: its buttons and their numbers, the results its parent receives, EXIT,
// closing itself after a time, and the service key sequences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/GraphicsRegistry.h"
#include "storage/DataStorage.h"
#include "tests/ui/WindowTestSupport.h"
#include "ui/MessageBox.h"
#include "servers/WindowEvent.h"
#include "ui/WindowTable.h"

namespace r50::test {
namespace {

using namespace WindowEvent;

// Collects every value passed to childResult, in order, so a case can compare the whole sequence,
// repeats included.
class Parent final : public FormWindow {
 public:
  // The ports come from FakeServers, so the box's subscribe and timer requests are recorded in
  // services.log.
  Parent(std::uint32_t id, QueueId owner, Mutex* lock, WindowTable* table, const ScreenPorts& ports)
      : FormWindow(WindowIdentity{1, 8, id}, 0, 0, 320, 320, false, owner, lock, {}, table, 0, ports) {}
  void childResult(std::uint32_t value) override { results.push_back(value); }
  std::vector<std::uint32_t> results;
};

// The members are built in declaration order, so log, lock, table and services all exist before
// parent's initializer uses them. Parent must therefore stay declared last.
struct BoxFixture {
  explicit BoxFixture(std::uint32_t parentId = 4)
      : parent(makeShared<Parent>(parentId, log.id(), &lock, &table, services.ports())) {}
  // After opening and activating, log.take() discards the requests those steps made (such as
  // "Opened 1.8.2 #0"). Each case's expected requests then cover only its own events.
  SharedHandle<MessageBox> open(std::array<String, 4> buttons, bool exitCloses = true, int defaultButton = 1,
                                std::uint32_t autoClose = 0) {
    auto box = MessageBox::open(*parent, String("Title"), String("Change the frequency?"), MessageBox::kQuestionIcon,
                                autoClose, exitCloses, defaultButton, buttons);
    box->dispatch(Activate);
    log.take();
    return box;
  }
  RequestLog log;
  Mutex lock;
  WindowTable table{dataStorage(), graphicsRegistry(), false};
  FakeServers services;
  SharedHandle<Parent> parent;
};

// Events are dispatched in order. Requests is everything the log holds afterwards; results is what
// the parent received.
struct BoxCase {
  const char* name;
  std::array<const char*, 4> buttons;
  bool exitCloses;
  int defaultButton;
  std::vector<std::uint32_t> events;
  std::vector<std::string> requests;
  std::vector<std::uint32_t> results;
};

TEST(MessageBoxTest, ButtonsExitAndResults) {
  // Button numbers are the positions of the non-empty texts. With Yes, "", No, moving right from
  // button 1 lands on 3, and ENT reports 3. An empty default text (4) falls back to the first
  // button, so ENT reports 1. In the EXIT case, each ExitReleased reports 0 to the parent, but
  // only one Close request is logged.
  const BoxCase cases[] = {
      {"ENT on the default button", {"Yes", "No", "", ""}, true, 2, {EntPressed, EntReleased},
       {"Changed", "Close 1.8.2", "Changed"}, {2}},
      {"an empty second text: buttons 1 and 3", {"Yes", "", "No", ""}, true, 1,
       {RightPressed, RightReleased, EntPressed, EntReleased}, {"Changed", "Changed", "Close 1.8.2", "Changed"}, {3}},
      {"the last button stays the last", {"Yes", "No", "", ""}, true, 2, {RightPressed}, {"Refuse"}, {}},
      {"an empty default text focuses the first button", {"Yes", "No", "", ""}, true, 4, {EntPressed, EntReleased},
       {"Changed", "Close 1.8.2", "Changed"}, {1}},
      {"EXIT closes and reports 0", {"OK", "", "", ""}, true, 1, {ExitPressed, ExitReleased, ExitReleased},
       {"Close 1.8.2"}, {0, 0}},
      {"EXIT refused when it does not close", {"OK", "", "", ""}, false, 1, {ExitPressed, ExitReleased}, {"Refuse"}, {}},
      {"no buttons and no EXIT: refused, nothing reported", {"", "", "", ""}, false, 1,
       {ExitReleased, EntReleased}, {"Refuse", "Refuse"}, {}},
      {"no buttons: EXIT closes and reports nothing", {"", "", "", ""}, true, 1, {ExitReleased}, {"Close 1.8.2"}, {}},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    BoxFixture f;
    std::array<String, 4> texts;
    // Converts the plain strings to String for open; an empty string gives an empty button text.
    for (int i = 0; i < 4; ++i) texts[static_cast<std::size_t>(i)] = String(c.buttons[static_cast<std::size_t>(i)]);
    auto box = f.open(texts, c.exitCloses, c.defaultButton);
    for (std::uint32_t e : c.events) box->dispatch(e);
    EXPECT_EQ(f.log.take(), c.requests);
    EXPECT_EQ(f.parent->results, c.results);
  }
}

// The two non-empty texts produce two buttons numbered 1 and 3.
TEST(MessageBoxTest, LayoutIsCentredWithTheButtonRowAtTheBottom) {
  BoxFixture f;
  auto box = MessageBox::open(*f.parent, String("Title"), String("Change the frequency?"), MessageBox::kQuestionIcon,
                              0, true, 1, {String("Yes"), String(""), String("No"), String("")});
  ASSERT_TRUE(box);
  EXPECT_EQ(f.log.take(), (std::vector<std::string>{"Opened 1.8.2 #0"}));
  EXPECT_EQ(box->buttonCount(), 2);
  EXPECT_EQ(box->buttonValue(0), 1);
  EXPECT_EQ(box->buttonValue(1), 3);
  box->dispatch(Activate);
  const Rect& r = box->frame();
  // Equal margins on the 320-wide screen. For example, a width of 200 gives x1 = 60 and x2 = 259,
  // summing to 319. A width of 201 gives x1 = 59 and x2 = 259, summing to 318, which is why the
  // odd case subtracts 1.
  EXPECT_EQ(r.x1 + r.x2, 319 - ((r.x2 - r.x1 + 1) % 2));  // centred
  // The height is three rows of 31.
  EXPECT_EQ(r.y2 - r.y1 + 1, 31 + 31 + 31);
  const Widget* yes = box->control(0);
  const Widget* no = box->control(1);
  ASSERT_NE(yes, nullptr);
  ASSERT_NE(no, nullptr);
  EXPECT_EQ(yes->height(), 25);
  EXPECT_EQ(yes->width(), 51);  // the minimum text width 41, plus 10
  // The expected difference between the second button's x and the first button's right edge.
  EXPECT_EQ(no->x() - yes->right(), 7);
  EXPECT_EQ(yes->y(), r.y2 - 29);
  // The left margin of the button row equals its right margin.
  EXPECT_EQ(yes->x() - r.x1, r.x2 - no->right());
}

TEST(MessageBoxTest, ClosesItselfWhenItsTimeRunsOut) {
  BoxFixture f;
  auto box = f.open({String(""), String(""), String(""), String("")}, false, 1, 3000);
  // A non-zero auto-close time subscribes and starts a timer of that length with tag 0.
  EXPECT_EQ(f.services.log, (std::vector<std::string>{"subscribe", "timer 3000 tag 0"}));
  // Firing 38 produces no request. Firing 0, the tag used in the timer request, closes the box.
  f.services.fire(38);
  EXPECT_TRUE(f.log.take().empty());
  f.services.fire(0);
  EXPECT_EQ(f.log.take(), (std::vector<std::string>{"Close 1.8.2"}));
  // Once the timer has fired, deactivation ends with unsubscribe and no cancel follows, unlike in
  // DeactivationStopsTheTimer.
  box->deactivate();
  EXPECT_EQ(f.services.log.back(), "unsubscribe");
}

TEST(MessageBoxTest, DeactivationStopsTheTimer) {
  BoxFixture f;
  auto box = f.open({String("OK"), String(""), String(""), String("")}, true, 1, 500);
  // Deactivating before the timer fires unsubscribes and then cancels tag 0, so a later fire(0)
  // closes nothing.
  box->deactivate();
  EXPECT_EQ(f.services.log, (std::vector<std::string>{"subscribe", "timer 500 tag 0", "unsubscribe", "cancel tag 0"}));
  f.services.fire(0);
  EXPECT_TRUE(f.log.take().empty());
}

struct TriggerCase {
  const char* name;
  std::uint32_t parentId;
  std::vector<std::uint32_t> presses;
  bool opens;
  std::string window;
};

TEST(MessageBoxTest, ServiceKeySequences) {
  const std::vector<std::uint32_t> systemInformation = {UpPressed, DownPressed, UpPressed, DownPressed,
                                                        LeftPressed, RightPressed, LeftPressed, RightPressed,
                                                        ZoomInPressed, ZoomOutPressed, ZoomInPressed,
                                                        ZoomOutPressed, UpPressed, DownPressed};
  const std::vector<std::uint32_t> sonarDebug = {ZoomInPressed, ZoomInPressed, ZoomOutPressed, ZoomOutPressed,
                                                 UpPressed};
  // Putting DownPressed after the first two ZoomInPressed events breaks the sonar debug sequence
  // partway through.
  std::vector<std::uint32_t> broken = sonarDebug;
  broken.insert(broken.begin() + 2, DownPressed);
  const TriggerCase cases[] = {
      {"the pages selector's box opens the system information", 1, systemInformation, true, "Open 1.8.6"},
      {"a sonar setup page's box opens the sonar debug page", 1001, sonarDebug, true, "Open 1.8.1014"},
      {"a wrong key starts over", 1001, broken, false, ""},
      {"another parent has no sequence", 4, sonarDebug, false, ""},
      {"the sequence of the other row does nothing", 1, sonarDebug, false, ""},
  };
  for (const TriggerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The parent's id decides which sequence, if any, applies: 1 and 1001 each have their own, and
    // 4 has none.
    BoxFixture f(c.parentId);
    auto box = f.open({String("OK"), String(""), String(""), String("")});
    for (std::uint32_t e : c.presses) {
      box->dispatch(e);
      // Each key is sent as its pressed event followed by e + 1, which the test takes as the
      // matching release.
      box->dispatch(e + 1);
    }
    const std::vector<std::string> requests = f.log.take();
    // When a case expects nothing, window is empty, and since no logged request is an empty
    // string, opened comes out false.
    const bool opened = std::find(requests.begin(), requests.end(), c.window) != requests.end();
    EXPECT_EQ(opened, c.opens);
    // A completed sequence starts over; nothing else opens a window.
    if (c.opens) {
      EXPECT_EQ(box->trigger().position(), 0);
    }
    // Any Open request must be the expected window. In the non-opening cases window is empty, so
    // any Open at all fails.
    for (const std::string& r : requests) {
      if (r.rfind("Open", 0) == 0) {
        EXPECT_EQ(r, c.window);
      }
    }
  }
}

}  // namespace
}  // namespace r50::test
