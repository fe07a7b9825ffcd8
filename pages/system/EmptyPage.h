#pragma once

#include "servers/WindowIds.h"
#include "ui/FormWindow.h"
#include "ui/WindowFactory.h"

namespace r50 {

// The page of an empty pane {0, 8, 0}: a raised box over the window with the checker pattern
// inside it.
class EmptyPage final : public FormWindow {
 public:
  static constexpr WindowIdentity kIdentity = WindowIds::EmptyPane;

  explicit EmptyPage(const WindowArgs& args);
  static SharedHandle<FormWindow> make(const WindowArgs& args);
  void paint() override;
};

}  // namespace r50
