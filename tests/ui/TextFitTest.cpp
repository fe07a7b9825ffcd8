// Every text a user sees, in every language, fits the box it is drawn in: each row of the table
// names a text, the font it is drawn in and the room its box gives it, and the text is measured in
// all eleven languages. A one-line text must be no wider than its room; a wrapped text must
// wrap without cutting a word and stay within the height its box can take.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/GraphicsRegistry.h"
#include "graphics/LocalizedText.h"
#include "graphics/TextMeasure.h"
#include "graphics/strings/AlarmStrings.h"
#include "graphics/strings/LanguageStrings.h"
#include "pages/chart/ChartDisplay.h"
#include "storage/DataStorage.h"
#include "pages/system/AlarmPopup.h"
#include "pages/system/SoftwareUpdatePage.h"
#include "ui/MessageBox.h"
#include "ui/WindowTable.h"

namespace r50::test {
namespace {

constexpr FontId kTitleFont = 9;
constexpr FontId kBarFont = 16;
constexpr int kScreen = 320;
// A FormWindow's title runs from its left edge + 4 to its right edge - 3.
constexpr int kTitleMargin = 7;
// The chart page's title leaves room for its icon and 10 pixels.
constexpr std::int32_t kChartTitleIcon = 189;
// The depth box of the "Digital Data" page is 90 pixels wide.
constexpr int kDepthBoxWidth = 90;
// The hint box below the menu wraps its text at 154 pixels.
constexpr int kHintWidth = 154;
// A message box is its text's width plus 58 pixels wide, and its text's height plus 62 (title,
// margins and the button row) high; the alarm pop-up adds 25 and 49.
constexpr int kMessageExtraWidth = 58;
constexpr int kMessageExtraHeight = 62;
constexpr int kPopupExtraWidth = 25;
constexpr int kPopupMinTextWidth = 31;
constexpr int kPopupExtraHeight = 49;
// A label or a progress bar's caption stays on one line in its font when it is no wider than the
// control less one pixel.
constexpr int kControlMargin = 1;

TextSize measured(FontId font, const String& text) {
  const BitmapFont* f = fontOf(font);
  return f != nullptr ? measureText(*f, text) : TextSize{};
}

std::string where(const char* name, int language) {
  return std::string(name) + " in language " + std::to_string(language);
}

// The words of a text (split at spaces and line breaks), each of which a wrapped box must hold on
// one line.
std::vector<String> wordsOf(const String& text) {
  std::vector<String> words;
  std::int16_t start = 0;
  for (std::int16_t i = 0; i <= text.length(); ++i) {
    if (i < text.length() && !isWordSpace(text.at(i)) && !isLineBreak(text.at(i))) continue;
    if (i > start) words.emplace_back(text, start, static_cast<std::int16_t>(i - 1));
    start = static_cast<std::int16_t>(i + 1);
  }
  return words;
}

class TextFit : public ::testing::Test {
 protected:
  void SetUp() override {
    table_.providerPresent(10);  // the toolkit images: the chart's title icon
  }
  WindowTable table_{dataStorage(), graphicsRegistry()};
};

// One-line texts: window titles, the chart's texts and the software update screen's.
TEST_F(TextFit, OneLineTextsFitTheirRoom) {
  std::int16_t iconWidth = 0;
  std::int16_t iconHeight = 0;
  ASSERT_EQ(graphicsRegistry().imageSize(0, kChartTitleIcon, iconWidth, iconHeight), GraphicsOk);
  // A demo unit's full-screen chart shows the simulator in its title.
  const auto simulatorTitle = [](int language) {
    String title = strings::kSonarChart.text(language);
    title.append(String(" - ["));
    title.append(strings::kSimulatorMode.text(language));
    title.append(String("]"));
    return title;
  };
  struct Row {
    const char* name;
    String (*text)(int language);
    FontId font;
    int room;
  };
  const int chartRoom = kScreen - iconWidth - 10;
  const Row rows[] = {
      {"chart title", [](int l) { return strings::kSonarChart.text(l); }, kTitleFont, chartRoom},
      {"chart title with the simulator", simulatorTitle, kTitleFont, chartRoom},
      {"stopped chart title", [](int l) { return strings::kSonarChartStopped.text(l); }, kTitleFont,
       chartRoom},
      {"depth box title", [](int l) { return strings::kDepth.text(l); }, kTitleFont,
       kDepthBoxWidth - kTitleMargin},
      {"software update title", [](int l) { return strings::kSoftwareUpdate.text(l); }, kTitleFont,
       SoftwareUpdatePage::kWidth - kTitleMargin},
      {"software update notice", [](int l) { return strings::kUpdateInProgress.text(l); },
       SoftwareUpdatePage::kLayout[SoftwareUpdatePage::kNoticeSlot].font,
       SoftwareUpdatePage::kLayout[SoftwareUpdatePage::kNoticeSlot].w - kControlMargin},
      {"software update bar caption", [](int l) { return strings::kUpdateProgress.text(l); },
       SoftwareUpdatePage::kLayout[SoftwareUpdatePage::kBarSlot].font,
       SoftwareUpdatePage::kLayout[SoftwareUpdatePage::kBarSlot].w - kControlMargin},
      // The status line, from its inset to as far from the right edge.
      {"software update status, failed check",
       [](int l) { return SoftwareUpdatePage::statusText(UpdateStatus{}, static_cast<std::uint32_t>(l)); },
       SoftwareUpdatePage::kStatusFont, SoftwareUpdatePage::kWidth - 2 * SoftwareUpdatePage::kStatusInset},
      {"software update status, the widest wrong product",
       [](int l) {
         const UpdateStatus status{0, 0, 0, 1, 255, 255};
         return SoftwareUpdatePage::statusText(status, static_cast<std::uint32_t>(l));
       },
       SoftwareUpdatePage::kStatusFont, SoftwareUpdatePage::kWidth - 2 * SoftwareUpdatePage::kStatusInset},
  };
  for (const Row& row : rows) {
    for (int language = 0; language < kLanguageCount; ++language) {
      EXPECT_LE(measured(row.font, row.text(language)).width, row.room)
          << where(row.name, language);
    }
  }
}

// Wrapped texts: the message box's question, the alarm pop-up's texts and the menu's hint. No
// word may be wider than the wrap width (it would be cut), and the box must stay on the screen.
TEST_F(TextFit, WrappedTextsFitTheirBoxes) {
  struct Row {
    const char* name;
    const LocalizedText* text;
    FontId font;
    int wrapWidth;
    int maxHeight;  // of the wrapped block
  };
  const int popupHeight = kScreen - kPopupExtraHeight;
  const Row rows[] = {
      {"auto range question", &strings::kAutoRangeZoomQuestion, MessageBox::kTextFont,
       MessageBox::kWrapWidth, kScreen - kMessageExtraHeight},
      {"deep alarm", &strings::kDeepAlarm, AlarmPopup::kTextFont, AlarmPopup::kWrapWidth,
       popupHeight},
      {"shallow alarm", &strings::kShallowAlarm, AlarmPopup::kTextFont, AlarmPopup::kWrapWidth,
       popupHeight},
      {"card, 10 minutes", &strings::kCardTenMinutes, AlarmPopup::kTextFont, AlarmPopup::kWrapWidth,
       popupHeight},
      {"card, 5 minutes", &strings::kCardFiveMinutes, AlarmPopup::kTextFont, AlarmPopup::kWrapWidth,
       popupHeight},
      {"demo notice", &strings::kDemoMode, AlarmPopup::kTextFont, AlarmPopup::kWrapWidth,
       popupHeight},
      {"anchor alarm", &strings::kAnchorAlarm, AlarmPopup::kTextFont, AlarmPopup::kWrapWidth,
       popupHeight},
      {"simulator notice", &strings::kSimulatorMode, AlarmPopup::kTextFont, AlarmPopup::kWrapWidth,
       popupHeight},
      {"low battery", &strings::kLowBattery, AlarmPopup::kTextFont, AlarmPopup::kWrapWidth,
       popupHeight},
      {"shut down", &strings::kShutDownImminent, AlarmPopup::kTextFont, AlarmPopup::kWrapWidth,
       popupHeight},
      {"storage low", &strings::kStorageLow, AlarmPopup::kTextFont, AlarmPopup::kWrapWidth,
       popupHeight},
      {"menu hint", &strings::kPressMenuAgain, 11, kHintWidth, kScreen},
  };
  for (const Row& row : rows) {
    const BitmapFont* font = fontOf(row.font);
    ASSERT_NE(font, nullptr);
    for (int language = 0; language < kLanguageCount; ++language) {
      const String text = row.text->text(language);
      for (const String& word : wordsOf(text)) {
        EXPECT_LE(measured(row.font, word).width, row.wrapWidth)
            << where(row.name, language) << ": a word is cut";
      }
      EXPECT_LE(measureText(*font, wrapText(*font, text, row.wrapWidth)).height, row.maxHeight)
          << where(row.name, language);
    }
  }
}

// The titles of the boxes that take their width from their text: a box as narrow as a short text
// must still hold its title.
TEST_F(TextFit, TitlesFitTheBoxesSizedByTheirText) {
  const BitmapFont* messageFont = fontOf(MessageBox::kTextFont);
  const BitmapFont* popupFont = fontOf(AlarmPopup::kTextFont);
  ASSERT_TRUE(messageFont != nullptr && popupFont != nullptr);
  const LocalizedText* alarmTexts[] = {&strings::kDeepAlarm,        &strings::kShallowAlarm,
                                       &strings::kCardTenMinutes,   &strings::kCardFiveMinutes,
                                       &strings::kDemoMode,         &strings::kAnchorAlarm,
                                       &strings::kSimulatorMode,    &strings::kLowBattery,
                                       &strings::kShutDownImminent, &strings::kStorageLow};
  for (int language = 0; language < kLanguageCount; ++language) {
    const String question = wrapText(*messageFont, strings::kAutoRangeZoomQuestion.text(language),
                                     MessageBox::kWrapWidth);
    const int boxWidth = measureText(*messageFont, question).width + kMessageExtraWidth;
    EXPECT_LE(boxWidth, kScreen) << where("auto range question box", language);
    EXPECT_LE(measured(kTitleFont, strings::kQuestion.text(language)).width,
              boxWidth - kTitleMargin)
        << where("question title", language);
    const int title = measured(kTitleFont, strings::kAlarmTitle.text(language)).width;
    for (const LocalizedText* text : alarmTexts) {
      const String wrapped = wrapText(*popupFont, text->text(language), AlarmPopup::kWrapWidth);
      const int popupWidth =
          std::max(measureText(*popupFont, wrapped).width, kPopupMinTextWidth) + kPopupExtraWidth;
      EXPECT_LE(title, popupWidth - kTitleMargin)
          << where("alarm pop-up title", language) << " over \""
          << text->texts[static_cast<std::size_t>(language)] << "\"";
    }
  }
}

// "ALARM" is written down the zone alarm bar one letter a line: every letter fits across the bar,
// which is as wide as "0" and 10 pixels.
TEST_F(TextFit, ZoneBarLettersFitAcrossTheBar) {
  const int barWidth = measured(kBarFont, String("0")).width + 10;
  for (int language = 0; language < kLanguageCount; ++language) {
    const String word = strings::kZoneBarAlarm.text(language);
    for (std::int16_t i = 0; i < word.length(); ++i) {
      EXPECT_LE(measured(kBarFont, String(word, i, i)).width, barWidth - 2)
          << where("zone bar word", language);
    }
  }
}

}  // namespace
}  // namespace r50::test
