#pragma once

#include <cstdint>
#include <span>

#include "foundation/SharedHandle.h"
#include "graphics/Canvas.h"
#include "kernel/Mutex.h"
#include "kernel/QueueId.h"
#include "servers/ManagedWindow.h"
#include "servers/WindowIdentity.h"
#include "ui/FormLayoutRecord.h"
#include "ui/ScreenPorts.h"
#include "ui/WindowArgs.h"

namespace r50 {

class FormWindow;
class WindowTable;

// One row of the factory's map: the window class of a category and a range of ids.
struct WindowClassRow {
  std::uint32_t category;
  std::uint32_t firstId;
  std::uint32_t lastId;
  SharedHandle<FormWindow> (*make)(const WindowArgs& args);
  // Every layout table the class builds its controls from, so that a check can walk them all.
  std::span<const FormLayout> layouts = {};
};

// Makes the window of an identity for the group manager: the class the map names, placed on
// the pane the manager gives, answering to the manager's queue, drawing on the factory's Canvas
// in the factory's language, locked by the factory's window lock, handed the factory's ports, and
// registered in the window table. Result 4 (nothing made) for an identity without a class.
class WindowFactory final : public WindowMaker {
 public:
  static constexpr std::uint32_t kUnknownWindow = 4;

  // `classes` is the map: the unit hands its own, a test the few classes it needs.
  WindowFactory(WindowTable& table, std::span<const WindowClassRow> classes);

  std::uint32_t make(const WindowIdentity& identity, const WindowPlace& place, QueueId owner,
                     SharedHandle<ManagedWindow>& window) override;

  // The Canvas the windows draw on (the screen's) and the language of their texts.
  void setCanvas(SharedHandle<Canvas> canvas) { canvas_ = std::move(canvas); }
  void setLanguage(std::uint32_t language) { language_ = language; }
  // The ports every window is handed.
  void setPorts(const ScreenPorts& ports) { ports_ = ports; }
  std::uint32_t language() const { return language_; }
  // The lock shared by every window the factory makes.
  Mutex& windowLock() { return windowLock_; }

 private:
  WindowTable& table_;
  std::span<const WindowClassRow> classes_;
  SharedHandle<Canvas> canvas_;
  std::uint32_t language_ = 0;
  ScreenPorts ports_;
  Mutex windowLock_;
};

}  // namespace r50
