// The gallery: a test form with every simple control in every state (focused, pressed, checked,
// disabled), with a vertical title, covered by a two-button message box, drawn through the
// windows' own paint into the screen Surface as the group manager composes it (the form as a
// covered window, the box on top), presented to the LCD image and compared exactly with the
// golden picture tests/ui/golden/gallery.png. R50_UPDATE_GOLDEN=1 writes the golden picture
// again (look at it before committing); the new picture is always written to the test's
// temporary folder, or to $R50_GALLERY_DIR.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/GraphicsRegistry.h"
#include "graphics/strings/LanguageStrings.h"
#include "host/lcd/LcdImage.h"
#include "storage/DataStorage.h"
#include "tests/support/GoldenPicture.h"
#include "tests/ui/WindowTestSupport.h"
#include "ui/MessageBox.h"
#include "servers/WindowEvent.h"
#include "ui/WindowTable.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/ProgressBar.h"
#include "ui/controls/PushButton.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/ScrollBar.h"

namespace r50::test {
namespace {

using K = ControlKind;

// These texts are referenced by address from the layout records below, so they need static storage
// that outlives every form built from kGalleryLayout.
constexpr LocalizedText kGallery{{"Gallery"}};
constexpr LocalizedText kButtons{{"Buttons"}};
constexpr LocalizedText kChoices{{"Choices"}};
constexpr LocalizedText kNormal{{"Normal"}};
constexpr LocalizedText kFocused{{"Focused"}};
constexpr LocalizedText kPressed{{"Pressed"}};
constexpr LocalizedText kDisabled{{"Disabled"}};
constexpr LocalizedText kCheck{{"Check"}};
constexpr LocalizedText kChecked{{"Checked"}};
constexpr LocalizedText kOff{{"Off"}};
constexpr LocalizedText kOn{{"On"}};
constexpr LocalizedText kLeft{{"Left"}};
constexpr LocalizedText kCentre{{"Centre"}};
constexpr LocalizedText kRight{{"Right"}};
constexpr LocalizedText kProgress{{"Progress"}};
constexpr LocalizedText kDone{{"Done"}};
constexpr LocalizedText kWaiting{{"Waiting"}};

// Sizes both arrays that GalleryForm hands to setControls. afterCreate reaches control(22), so
// this must stay above the largest index used there.
constexpr int kSlots = 23;

// clang-format off
constexpr FormLayoutRecord kGalleryLayout[] = {
    {K::Title,       0, -1, -1, -1, -1, 1, 11,   0,   0,   0,   0, &kGallery, nullptr},
    {K::GroupFrame,  0, -1, -1, -1, -1, 0, 11,  22,   4, 130, 104, &kButtons, nullptr},
    {K::PushButton,  1, -1,  3, -1,  2, 0, 11,  28,  24,  58,  26, &kNormal, nullptr},
    {K::PushButton,  2, -1,  4,  1,  6, 0, 11,  90,  24,  58,  26, &kFocused, nullptr},
    {K::PushButton,  3,  1, -1, -1,  4, 0, 11,  28,  60,  58,  26, &kPressed, nullptr},
    {K::PushButton,  4,  2, -1,  3,  8, 0, 11,  90,  60,  58,  26, &kDisabled, nullptr},
    {K::GroupFrame,  5, -1, -1, -1, -1, 0, 11, 156,   4, 160, 104, &kChoices, nullptr},
    {K::CheckBox,    6, -1,  7,  2,  9, 0, 10, 160,  24,  76,  20, &kCheck, nullptr},
    {K::CheckBox,    7,  6,  8,  2, 10, 0, 10, 160,  50,  76,  20, &kChecked, nullptr},
    {K::CheckBox,    8,  7, -1,  4, 11, 0, 10, 160,  76,  76,  20, &kDisabled, nullptr},
    {K::RadioButton, 9, -1, 10,  6, -1, 0, 10, 237,  24,  77,  20, &kOff, nullptr},
    {K::RadioButton, 10, 9, 11,  7, -1, 0, 10, 237,  50,  77,  20, &kOn, nullptr},
    {K::RadioButton, 11, 10, -1, 8, -1, 0, 10, 237,  76,  77,  20, &kDisabled, nullptr},
    {K::Label,      12, -1, -1, -1, -1, 0, 11,  22, 118,  64,  16, &kLeft, nullptr},
    {K::Label,      13, -1, -1, -1, -1, 1, 11,  22, 140,  64,  16, &kCentre, nullptr},
    {K::Label,      14, -1, -1, -1, -1, 2, 11,  22, 162,  64,  16, &kRight, nullptr},
    {K::Label,      15, -1, -1, -1, -1, 0, 11,  22, 184,  64,  16, &kDisabled, nullptr},
    {K::ScrollBar,  16, -1, -1, -1, -1, 0, 11, 300, 112,  16,  96, nullptr, nullptr},
    {K::GroupFrame, 17, -1, -1, -1, -1, 0, 11, 240, 112,  54,  96, nullptr, nullptr},
    {K::ProgressBar, 18, -1, -1, -1, -1, 0, 11, 22, 214, 140,  36, &kProgress, nullptr},
    {K::ProgressBar, 19, -1, -1, -1, -1, 0, 11, 22, 256, 140,  36, &kDone, nullptr},
    {K::ProgressBar, 20, -1, -1, -1, -1, 0, 11, 170, 214, 146, 36, &kWaiting, nullptr},
    {K::ScrollBar,  21, -1, -1, -1, -1, 0, 11, 170, 258, 146,  16, nullptr, nullptr},
    {K::ScrollBar,  22, -1, -1, -1, -1, 0, 11, 170, 282, 146,  16, nullptr, nullptr},
};
// clang-format on

class GalleryForm final : public FormWindow {
 public:
  // Places the form at the origin at 320 by 320, the same size as the screen surface the test
  // creates, so the form covers the whole picture.
  GalleryForm(QueueId owner, Mutex* lock, SharedHandle<Canvas> canvas, WindowTable* table)
      : FormWindow(WindowIdentity{1, 8, 900}, 0, 0, 320, 320, false, owner, lock, std::move(canvas), table, 0) {}

  // setControls must run before buildControls so the builder has the slot and navigation storage
  // to fill. setFocus(2) puts the focus on the push button whose text is Focused.
  void createControls() override {
    setControls(slots_.data(), navigation_.data(), kSlots);
    buildControls(kGalleryLayout);
    setFocus(2);
  }

  // Runs once the controls exist and gives each one the state its label names. Each static_cast
  // depends on the kind the layout gives that index: 3 is a PushButton, 7 and 8 are CheckBoxes, 10
  // is a RadioButton, 16, 21 and 22 are ScrollBars, and 18 to 20 are ProgressBars. Changing a
  // record's kind without changing the matching cast here is undefined behaviour.
  void afterCreate() override {
    // Button 3 is drawn held down. Button 4, the one labelled Disabled, is then greyed.
    static_cast<PushButton*>(control(3))->press(true);
    control(4)->setEnabled(false);
    // Both 7 and 8 are checked, so the disabled box (8) shows a checked mark in its greyed form.
    static_cast<CheckBox*>(control(7))->setChecked(true);
    static_cast<CheckBox*>(control(8))->setChecked(true);
    control(8)->setEnabled(false);
    static_cast<RadioButton*>(control(10))->setChecked(true);
    control(11)->setEnabled(false);
    // The focus mark of the other kinds, to see it on each.
    static_cast<FocusWidget*>(control(7))->setFocused(true);
    static_cast<FocusWidget*>(control(10))->setFocused(true);
    // Label 15 is the one with the text Disabled; labels 12 to 14 keep the left, centre and right
    // alignments from the layout.
    control(15)->setEnabled(false);
    // The vertical bar shows the part 20 to 39 of the range 0 to 99, so its thumb sits near the
    // top.
    auto* vertical = static_cast<ScrollBar*>(control(16));
    vertical->setRange(0, 99);
    vertical->setWindow(20, 39);
    // Three fill levels: partly done (40), complete (100) and empty (0) for the Waiting bar.
    static_cast<ProgressBar*>(control(18))->setPercent(40);
    static_cast<ProgressBar*>(control(19))->setPercent(100);
    static_cast<ProgressBar*>(control(20))->setPercent(0);
    // The horizontal bar shows 150 to 179 of 0 to 199, so its thumb lies toward the right end.
    auto* horizontal = static_cast<ScrollBar*>(control(21));
    horizontal->setRange(0, 199);
    horizontal->setWindow(150, 179);
    // A single-value window at the very start of the range 10 to 19, drawn highlighted. This gives
    // the smallest thumb in its pressed look.
    auto* highlighted = static_cast<ScrollBar*>(control(22));
    highlighted->setRange(10, 19);
    highlighted->setWindow(10, 10);
    highlighted->setHighlighted(true);
  }

 private:
  // Widgets of the form, indexed by the same numbers control(n) takes. Navigation_ runs parallel
  // to it.
  std::array<SharedHandle<Widget>, kSlots> slots_;
  std::array<NavigationEntry, kSlots> navigation_;
};

TEST(GalleryTest, EveryControlInEveryStateUnderAMessageBox) {
  lcd::LcdImage lcd;
  lcd.setBacklight(1);
  GraphicsRegistry registry(&lcd);
  DataStorage store;
  WindowTable table(store, registry);
  table.providerPresent(10);  // the toolkit images
  SurfaceHandle screen;
  // The screen surface matches the form's 320 by 320 size; a non-zero result fails the test before
  // anything is drawn.
  ASSERT_EQ(registry.createSurface(320, 320, false, SurfaceScreen, screen), 0u);
  auto canvas = makeShared<Canvas>(screen, &registry);

  RequestLog manager;
  Mutex lock;
  // The manager's RequestLog queue owns the form; requests it sends land there and are not
  // examined here.
  auto gallery = makeShared<GalleryForm>(manager.id(), &lock, canvas, &table);
  // The form is registered with the table before it is activated.
  table.registerWindow(*gallery);
  gallery->dispatch(WindowEvent::Activate);
  // Arguments as in MessageBoxTest's fixture: auto-close time 0, EXIT closes, default button 1,
  // and two button texts with the last two empty.
  auto box = MessageBox::open(*gallery, String("Question"), String("Delete it?"), MessageBox::kQuestionIcon, 0,
                              true, 1, {strings::kYes.text(0), strings::kNo.text(0), String(), String()});
  ASSERT_TRUE(box);
  box->dispatch(WindowEvent::Activate);
  // As the group manager composes a dialog over a window: the covered window first, then the
  // dialog on top.
  gallery->dispatch(WindowEvent::PaintCovered);
  // Painted after the covered form so the box lands on top of it. Swapping the two calls would
  // hide the box.
  box->dispatch(WindowEvent::PaintNormal);
  // Copies the screen surface to the LCD image that writePng saves; without it the file would not
  // show this drawing.
  ASSERT_EQ(registry.presentSurface(screen), 0u);

  const char* folder = std::getenv("R50_GALLERY_DIR");
  // ::testing::TempDir() is used only when R50_GALLERY_DIR is unset.
  const std::string path = std::string(folder != nullptr ? folder : ::testing::TempDir()) + "/gallery.png";
  std::string error;
  ASSERT_TRUE(lcd.writePng(path, &error)) << error;
  std::printf("gallery: %s\n", path.c_str());
  // The new file is compared with gallery.png in the folder given by R50_UI_GOLDEN_DIR.
  expectGoldenPicture(R50_UI_GOLDEN_DIR, path, "gallery.png");
}

}  // namespace
}  // namespace r50::test
