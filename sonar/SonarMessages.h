#pragma once

#include <array>
#include <cstdint>

#include "foundation/SharedArray.h"
#include "kernel/ComponentId.h"
#include "kernel/Message.h"

namespace r50 {

// The sonar engine's protocol (component 20): what its task receives and what it sends to its
// subscribers.
enum SonarCode : std::uint16_t {
  // Notifications to subscribers.
  SonarPingDone = 0,
  SonarDepthUpdate = 1,
  SonarTripleUpdate = 2,
  SonarValueUpdate = 3,
  SonarColumnData = 28,
  SonarSensitivityUpdate = 48,
  // Messages to the Sonar task.
  SonarPingReady = 4,
  SonarPingRequest = 22,
  SonarSourceValue = 23,
  SonarSourceTriple = 24,
  SonarSourceDepth = 25,
};

// A value of a sensor with its validity.
struct SensorValue {
  float value = 0.0f;
  std::uint8_t valid = 0;
};

// A message of the sonar protocol without payload: PingReady, PingRequest.
class SonarSignal final : public Message {
 public:
  explicit SonarSignal(std::uint16_t operation) : Message(SonarId, operation) {}
};

// SourceValue: one sensor value from the source.
class SourceValueMessage final : public Message {
 public:
  explicit SourceValueMessage(SensorValue sensor) : Message(SonarId, SonarSourceValue), value(sensor) {}
  SensorValue value;
};

// SourceTriple: three sensor values from the source (the first is the water temperature).
class SourceTripleMessage final : public Message {
 public:
  explicit SourceTripleMessage(const std::array<SensorValue, 3>& sensors)
      : Message(SonarId, SonarSourceTriple), values(sensors) {}
  std::array<SensorValue, 3> values;
};

// SourceDepth: a depth from the source, in feet, and the frequency it was measured on.
class SourceDepthMessage final : public Message {
 public:
  SourceDepthMessage(float sourceDepth, std::uint8_t isValid, std::uint8_t frequency)
      : Message(SonarId, SonarSourceDepth), depth(sourceDepth), valid(isValid), frequencyFlag(frequency) {}
  float depth;
  std::uint8_t valid;
  std::uint8_t frequencyFlag;
};

// Base of every notification: the tag the subscriber gave when it subscribed.
class SonarNotification : public Message {
 public:
  SonarNotification(std::uint16_t operation, std::uint16_t subscriberTag)
      : Message(SonarId, operation), tag(subscriberTag) {}
  std::uint16_t tag;
};

// PingDone: a ping has been processed.
class PingDoneMessage final : public SonarNotification {
 public:
  explicit PingDoneMessage(std::uint16_t subscriberTag) : SonarNotification(SonarPingDone, subscriberTag) {}
};

// DepthUpdate: the digital depth, in feet.
class DepthUpdateMessage final : public SonarNotification {
 public:
  explicit DepthUpdateMessage(std::uint16_t subscriberTag) : SonarNotification(SonarDepthUpdate, subscriberTag) {}
  SensorValue primary;
  SensorValue secondary;
  // 1 when the primary depth is that of frequency 0 (the inverse of the frequency select).
  std::uint8_t primaryIsFrequency0 = 1;
};

// TripleUpdate: the three sensor values as last received.
class TripleUpdateMessage final : public SonarNotification {
 public:
  TripleUpdateMessage(std::uint16_t subscriberTag, const std::array<SensorValue, 3>& sensors)
      : SonarNotification(SonarTripleUpdate, subscriberTag), values(sensors) {}
  std::array<SensorValue, 3> values;
};

// ValueUpdate: the single sensor value (the boat speed).
class ValueUpdateMessage final : public SonarNotification {
 public:
  ValueUpdateMessage(std::uint16_t subscriberTag, SensorValue sensor)
      : SonarNotification(SonarValueUpdate, subscriberTag), value(sensor) {}
  SensorValue value;
};

// ColumnData: the newest ping's samples at the height the subscriber asked for.
class ColumnDataMessage final : public SonarNotification {
 public:
  explicit ColumnDataMessage(std::uint16_t subscriberTag) : SonarNotification(SonarColumnData, subscriberTag) {}
  std::uint8_t chartLine = 0;
  std::int16_t bottomRow = 0;
  std::int16_t surfaceRow = 0;
  float rangeTop = 0.0f;
  float rangeBottom = 0.0f;
  std::uint16_t sampleCount = 0;
  SharedArray<std::uint8_t> samples;
  std::uint8_t flag = 0;
};

// SensitivityUpdate: the sensitivity in use, in percent.
class SensitivityUpdateMessage final : public SonarNotification {
 public:
  SensitivityUpdateMessage(std::uint16_t subscriberTag, std::uint16_t percent)
      : SonarNotification(SonarSensitivityUpdate, subscriberTag), sensitivity(percent) {}
  std::uint16_t sensitivity;
};

}  // namespace r50
