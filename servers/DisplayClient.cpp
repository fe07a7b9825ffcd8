/*
 * Carries out the group manager's display link, going through the registry it was given or the
 * device's own. create() makes the screen Surface only once. The settings and the palette are
 * applied by writing back what was just read. The light is stepped by finding its place in
 * kLightSteps and moving to the next entry. An alarm pop-up saves the light on opening and
 * restores it on closing.
 */
#include "servers/DisplayClient.h"

#include "foundation/SharedArray.h"
#include "graphics/DisplaySettings.h"
#include "graphics/GraphicsRegistry.h"

namespace r50 {

namespace {

// The light steps of a short PWR press: brightness 10, 5, 0, then the light off.
constexpr std::int16_t kLightSteps[4] = {10, 5, 0, -1};

// Where the light stands in kLightSteps: 3 when it is off.
int lightStep(std::uint8_t light, std::int16_t brightness) {
  // For example, a light that is on at brightness 7 is step 0, so the next press sets brightness
  // 5.
  if (light == 0) return 3;
  if (brightness >= 6) return 0;
  if (brightness >= 1) return 1;
  if (brightness == 0) return 2;
  return 3;
}

}  // namespace

GraphicsRegistry& DisplayClient::graphics() const {
  return graphics_ != nullptr ? *graphics_ : graphicsRegistry();
}

void DisplayClient::create() {
  exists_ = true;
  // A second create() only sets exists_; the light is not switched on again.
  if (screen_) return;
  graphics().createSurface(GraphicsRegistry::kScreenWidth, GraphicsRegistry::kScreenHeight, false,
                           SurfaceSecondLcdBuffer, screen_);
  graphics().setLight(1);
}

void DisplayClient::present() { graphics().presentSurface(screen_); }

void DisplayClient::reapplySettings() {
  GraphicsRegistry& registry = graphics();
  DisplaySettings settings;
  registry.readDisplaySettings(settings);
  registry.writeDisplaySettings(settings);
  SharedArray<std::uint8_t> palette;
  registry.readCustomPalette(palette);
  registry.writeCustomPalette(palette.data(), palette.size());
}

void DisplayClient::stepLight(bool factoryTest) {
  GraphicsRegistry& registry = graphics();
  DisplaySettings settings;
  registry.readDisplaySettings(settings);
  int next = (lightStep(registry.getLight(), settings.brightness) + 1) % 4;
  // An off light (step 3) wraps to step 0, brightness 10. On the factory test page every other
  // step becomes 3, which switches the light off.
  if (factoryTest && next != 0) next = 3;
  if (kLightSteps[next] < 0) {
    registry.setLight(0);
    return;
  }
  registry.setLight(1);
  settings.brightness = kLightSteps[next];
  registry.writeDisplaySettings(settings);
}

void DisplayClient::alarmShown() {
  if (!exists_) return;
  // When alarms nest, the inner alarm saves the light that the outer one switched on.
  lightBeforeAlarm_ = graphics().getLight();
  graphics().setLight(1);
}

void DisplayClient::alarmClosed() {
  if (exists_) graphics().setLight(lightBeforeAlarm_);
}

}  // namespace r50
