/*
 * Holds a fixed table of key sequences, each tied to a parent window id and to the window it
 * opens, and follows one row per message box. The constructor picks the row by parent id, feed
 * steps through its -1-ended sequence, and window names the target.
 */
#include "ui/KeySequenceTrigger.h"

#include <array>

#include "servers/WindowIds.h"

namespace r50 {

namespace {

// The sequences are service codes of this build: arrows and zoom keys only, which a message
// box otherwise only refuses or moves between its buttons.
constexpr std::int32_t kSystemInformationKeys[] = {KeyUp,     KeyDown,   KeyUp,     KeyDown, KeyLeft,
                                                   KeyRight,  KeyLeft,   KeyRight,  KeyZoomIn, KeyZoomOut,
                                                   KeyZoomIn, KeyZoomOut, KeyUp,    KeyDown, -1};
constexpr std::int32_t kSonarDebugKeys[] = {KeyZoomIn, KeyZoomIn, KeyZoomOut, KeyZoomOut, KeyUp, -1};

constexpr std::array<KeySequenceTrigger, 2> kTriggers = {{
    {WindowIds::PagesSelector.id, kSystemInformationKeys, WindowIds::SystemInformation},
    {WindowIds::SonarFeatures.id, kSonarDebugKeys, WindowIds::SonarDebug},
}};

}  // namespace

std::span<const KeySequenceTrigger> keySequenceTriggers() { return kTriggers; }

KeySequenceFollower::KeySequenceFollower(std::uint32_t parentId) {
  for (std::size_t i = 0; i < kTriggers.size(); ++i) {
    // The first row whose parent id matches wins; with no match entry_ stays -1, and feed then
    // refuses every key.
    if (kTriggers[i].parentId == parentId) {
      entry_ = static_cast<std::int16_t>(i);
      break;
    }
  }
}

bool KeySequenceFollower::feed(KeyCode key) {
  if (entry_ < 0) return false;
  const std::int32_t* sequence = kTriggers[static_cast<std::size_t>(entry_)].sequence;
  // A wrong key drops the position to 0 even when it would begin the sequence: on the sonar row,
  // ZoomIn, ZoomIn, ZoomIn fails at position 2 and leaves the position at 0, not 1.
  if (sequence[position_] != key) {
    position_ = 0;
    return false;
  }
  ++position_;
  if (sequence[position_] != -1) return false;
  position_ = 0;
  return true;
}

WindowIdentity KeySequenceFollower::window() const {
  return entry_ >= 0 ? kTriggers[static_cast<std::size_t>(entry_)].window : WindowIdentity{};
}

}  // namespace r50
