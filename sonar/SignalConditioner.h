#pragma once

#include <array>
#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/MovingAverage.h"
#include "sonar/BottomTracker.h"
#include "sonar/ColumnPalette.h"
#include "sonar/FilterHistory.h"
#include "sonar/SonarBuffers.h"

namespace r50 {

// The signal state of one frequency channel (the names are those the diagnostics page prints).
struct SignalState {
  std::uint16_t BLen = 300;
  std::uint16_t spareParameter = 200;
  std::uint16_t RcvInt = 150;
  std::uint16_t CCor = 0;  // depth of the ping minimum filter (0 = off)
  std::uint16_t NoiseWindowLength = 20;
  std::int32_t NoiseDisc = 0;
  std::int32_t ChartDisc = 0;
  std::uint8_t ChartLine = 0;  // display threshold: samples below it are background
  std::uint8_t spare = 0;
  std::uint8_t bottomValid = 0;
  std::uint16_t RS = 100;  // noise-derived sensitivity percent
  std::int16_t autoSensitivityPercent = 0;
  std::int16_t sensitivityPercent = 100;
  float DigitalLL = 0.0f;
  std::int32_t rangeClass = 0;
  std::int16_t POS = 0;  // bright-sample threshold (sample value)
  std::int32_t brightCount = 0;
};

// The chart options of settings record 6.
struct ChartOptions {
  std::uint16_t tintmark = 32;         // 0..50
  std::uint16_t autoSensitivity = 1;   // flag
  std::uint32_t noiseRejection = 1;    // 0..3
  std::uint32_t surfaceClarity = 0;    // 0..3
};

// Signal conditioning of the sonar engine: the per-tick noise measurement and automatic
// sensitivity, the sensitivity the user sets and the display threshold ChartLine derived from it,
// the surface clarity and ping minimum filters, and the colouring of a ping for the chart. Plain
// computation over buffers; the engine calls it under its lock and sends the notifications and
// settings writes each call asks for.
//
// Order of use in the engine:
// - engine start: setChartOptions({32, 1, 1, 0}), applyColumnOptions(), palette().applyTo(setGray);
// - every 50 ms duty: fill the noise window, then noiseUpdate(), then send SensitivityUpdate with
//   sensitivityPercent();
// - every processed ping: in demo mode demoSensitivity() (step 2); updateHistory(rawPing) (8a);
//   surfaceClarity(rawPing, surfaceRow) (8c); colourPing(...) (8e);
// - after a change of records 5, 6 or 12: the setters below, then applyColumnOptions() and
//   palette().applyTo(setGray); a range change: restartHistories().
class SignalConditioner : public HeapObject {
 public:
  SignalConditioner();

  // Settings.
  void setChartOptions(const ChartOptions& options) { options_ = options; }
  const ChartOptions& chartOptions() const { return options_; }
  void setAutomaticChartFeatures(bool on) { automaticFeatures_ = on; }
  void setFishDepths(bool on) { fishDepths_ = on; }
  void setPaletteNumber(std::int32_t number) { paletteNumber_ = number; }
  // Debug options: freeze ChartDisc (and the noise rejection raise of ChartLine); override
  // ChartDisc with a fixed value after every noise update.
  void setDebug(bool freezeChartDisc, bool overrideChartDisc, std::int32_t overrideValue);
  // The saved sensitivity of settings record 77 (percent and bias SB).
  void setSavedSensitivity(std::uint16_t percent, std::int16_t bias);
  std::uint16_t savedSensitivity() const { return savedPercent_; }
  std::int16_t sensitivityBias() const { return SB_; }

  // Rebuilds the palette (number, Tintmark scale), asks both filter histories to restart and sets
  // the surface clarity level (3 while Fish Depths is on). The caller then applies the palette's
  // LCD entries and updates the fish tracker's scale.
  void applyColumnOptions();
  // A range change: the histories restart from the next ping.
  void restartHistories();

  // The per-tick noise and sensitivity update. noiseWindow holds kNoiseWindowSamples + 1 bytes;
  // in demo mode it is cleared first. The noise is measured and the sensitivity in use worked out
  // only while the sonar is on; the saved percent or SB then follows the sensitivity in use and
  // the ChartDisc override applies on every tick, after which SensitivityUpdate is due.
  void noiseUpdate(std::uint8_t* noiseWindow, BottomTracker& tracker, bool sonarOn, bool demo);
  // Each processed ping in demo mode: the automatic sensitivity percent and ChartLine from DigLine.
  void demoSensitivity(const BottomTracker& tracker);
  // The user's adjust-sensitivity operation. Returns true when the result was clamped (below the
  // automatic floor or 0, or above 100). Afterwards the caller sends SensitivityUpdate and writes
  // record 77 with savedSensitivity() and sensitivityBias().
  bool adjustSensitivity(std::int32_t delta);

  // Step 8a: stores the ping in the first history, with the ping minimum filter of depth CCor.
  void updateHistory(std::uint8_t* rawPing);
  // Step 8c: the surface clarity filter over the ping (kRawPingSamples).
  void surfaceClarity(std::uint8_t* rawPing, int surfaceRow);
  // Step 8e and the chart views: colours a ping in place with ChartLine as threshold (see
  // ColumnPalette::colour) and keeps the bright count for the next noise update.
  void colourPing(std::uint8_t* ping, int firstRow, int count, int surfaceRow, int bottomRow,
                  bool blankWater, int columnLength, bool scaleBandWidths);

  SignalState& state() { return state_; }
  const SignalState& state() const { return state_; }
  std::int32_t chartLine() const { return state_.ChartLine; }
  std::int16_t sensitivityPercent() const { return state_.sensitivityPercent; }
  // NoiseAverage and MaxNoiseValue, which the bottom tracker takes.
  std::int32_t noiseMean() const { return noiseMean_.mean(); }
  std::uint8_t maxNoiseValue() const { return maxNoiseValue_; }

  ColumnPalette& palette() { return palette_; }
  const ColumnPalette& palette() const { return palette_; }
  FilterHistory& pingHistory() { return pingHistory_; }
  FilterHistory& noiseHistory() { return noiseHistory_; }

 private:
  // The part of noiseUpdate() that runs only while the sonar is on: the noise window's figures,
  // ChartDisc, the gain step, POS, the sensitivity in use and ChartLine.
  void measureNoise(std::uint8_t* noiseWindow, BottomTracker& tracker);
  SignalState state_;
  ChartOptions options_;
  bool automaticFeatures_ = true;
  bool fishDepths_ = false;
  std::int32_t paletteNumber_ = 0;
  bool freezeChartDisc_ = false;
  bool overrideChartDisc_ = false;
  std::int32_t chartDiscOverride_ = 0;
  std::uint16_t savedPercent_ = 100;
  std::int16_t SB_ = 0;
  MovingAverage noiseMean_{20, 100.0f};
  std::uint8_t maxNoiseValue_ = 0;
  FilterHistory pingHistory_;
  FilterHistory noiseHistory_;
  ColumnPalette palette_;
};

}  // namespace r50
