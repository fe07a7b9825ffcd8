#include <gtest/gtest.h>

#include "host/CommandLine.h"

namespace r50::host {
namespace {

TEST(StartMode, TestWordsAreFoundAnywhereInAnArgumentAndTheLastMatchWins) {
  struct Case {
    std::vector<std::string> words;
    int testMode;
  };
  const Case cases[] = {
      {{}, 0},
      {{"TEST"}, 1},
      {{"LCDTEST"}, 2},        // contains TEST too; the longer word is looked for later
      {{"xTUNINGTESTx"}, 3},   // a substring is enough
      {{"test"}, 0},           // case matters
      {{"LcdTest"}, 0},
      {{"TUNINGTEST", "TEST"}, 3},  // the order of the words on the line does not matter
      {{"LCDTEST", "TUNINGTEST"}, 3},
      {{"LCD", "TEST"}, 1},    // words in separate arguments do not join up
      {{"TES", "T"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    StartMode mode = selectStartMode(c.words);
    EXPECT_EQ(mode.testMode, c.testMode);
    EXPECT_EQ(mode.alarmsEnabled, c.testMode == 0);
  }
}

TEST(CommandLine, TestWordsComeOnlyFromArgumentsThatAreNotOptionValues) {
  auto parsed = parseCommandLine({"--headless", "--run-for", "2s", "LCDTEST"});
  ASSERT_TRUE(parsed.commandLine) << parsed.error;
  EXPECT_EQ(parsed.commandLine->words, std::vector<std::string>{"LCDTEST"});
  EXPECT_EQ(parsed.commandLine->runForMs, 2000u);
  EXPECT_TRUE(parsed.commandLine->headless);
}

TEST(CommandLine, RejectsWhatItCannotDoWithAClearMessage) {
  struct Case {
    std::vector<std::string> arguments;
    const char* errorMentions;
  };
  const Case cases[] = {
      {{"--frobnicate"}, "--frobnicate"},
      {{"--headless", "--run-for"}, "duration"},
      {{"--headless", "--run-for", "soon"}, "soon"},
      {{"--headless", "--run-for", "0s"}, "0s"},
      {{"--realtime"}, "--headless"},
      {{"--run-for", "3s"}, "--headless"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    auto parsed = parseCommandLine(c.arguments);
    EXPECT_FALSE(parsed.commandLine);
    EXPECT_NE(parsed.error.find(c.errorMentions), std::string::npos) << parsed.error;
  }
}

TEST(CommandLine, Durations) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> ms;
  };
  const Case cases[] = {
      {"30s", 30000},  {"1500ms", 1500}, {"2min", 120000}, {"0ms", 0},
      {"30", {}},      {"s", {}},        {"-5s", {}},      {"1.5s", {}},
      {"3 s", {}},     {"10h", {}},      {"99999999999s", {}},
      {"3000000s", {}},  // past what the device's millisecond counter can run in one go
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseDuration(c.text), c.ms);
  }
}

}  // namespace
}  // namespace r50::host
