#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "foundation/DeviceHeap.h"
#include "foundation/SharedHandle.h"
#include "foundation/String.h"
#include "graphics/Canvas.h"
#include "graphics/FontTable.h"
#include "graphics/Rect.h"
#include "kernel/Mutex.h"
#include "kernel/QueueId.h"
#include "servers/GroupManagerRequests.h"
#include "services/EventSubscriber.h"
#include "ui/FormLayoutRecord.h"
#include "servers/ManagedWindow.h"
#include "ui/NavigationTable.h"
#include "ui/ScreenPorts.h"
#include "ui/WindowArgs.h"
#include "ui/WindowHandle.h"
#include "servers/WindowIdentity.h"
#include "ui/controls/ControlHost.h"
#include "ui/controls/Widget.h"

namespace r50 {

class FocusWidget;
class InputControl;
class WindowTable;

// The base of every screen: full-screen pages, setup dialogs, adjust popups, message boxes and
// test screens. A window owns a rectangle of the LCD, a title and numbered control slots that it
// builds from its layout table. The group manager delivers WindowEvents through dispatch; the
// window answers with requests to the manager's queue. The base class gives every form the same
// behaviour: the arrows move the focus along the navigation table, ENT and EXIT go to the
// focused control (which does what its kind does: presses, checks, switches value editing) and
// otherwise EXIT closes, unwanted keys are refused, and frame, title and controls are painted in
// a fixed order. A screen overrides the few operations it needs (createControls, a key or two,
// controlChanged).
//
// Every entry from another task (dispatch, notify, reportResult, close) takes the window's lock,
// the Mutex shared by the windows of one owner, for the whole event.
class FormWindow : public HeapObject, public ManagedWindow, public EventSubscriber, public ControlHost {
 public:
  // How many event numbers a window may ask the event generator for.
  static constexpr int kMaxEvents = 8;
  // buildControls' result for a layout that names a control kind without a maker.
  static constexpr std::uint32_t kKindWithoutMaker = 1;

  // A window of its own: placed at (x, y) with size (w, h), or centred on the screen.
  FormWindow(const WindowIdentity& identity, int x, int y, int w, int h, bool centred, QueueId owner,
             Mutex* lock, SharedHandle<Canvas> canvas, WindowTable* table, std::uint32_t language,
             const ScreenPorts& ports = {});
  // A window the factory makes: placed at (x, y) with size (w, h), or centred; everything else
  // comes from the factory's arguments.
  FormWindow(const WindowArgs& args, int x, int y, int w, int h, bool centred);
  // A window the factory makes on the pane the group manager gives it.
  explicit FormWindow(const WindowArgs& args);
  // A window opened by another window: owner queue, lock, Canvas, window table, language and
  // ports come from the parent, which becomes the window's parent. Call announce() once it is made.
  FormWindow(FormWindow& parent, const WindowIdentity& identity, int x, int y, int w, int h, bool centred);
  ~FormWindow() override;  // slot 0

  // ---- Entries from other tasks ----
  void dispatch(std::uint32_t event) override;
  WindowIdentity identity() const override { return identity_; }
  // EventSubscriber: the events in the window's event list.
  bool wantsEvent(std::uint32_t event) const override;
  QueueId groupManagerQueue() const override { return owner_; }
  // From the event generator: reaches tick only while the window is subscribed.
  void notify(std::uint32_t event) override;
  // A child reports its result to this window, or asks it to close.
  void reportResult(std::uint32_t value);
  void close();

  // Registers a child window in its table and asks the group manager to put it on top. False
  // (and nothing sent) when it could not be registered.
  static bool announce(const SharedHandle<FormWindow>& child);

  // ---- Virtual operations, in slot order ----
  void deactivate() override;                     // 1
  virtual void requestClose();                    // 2
  virtual void childResult(std::uint32_t value);  // 3
  virtual void keyUp(bool pressed);               // 4
  virtual void keyDown(bool pressed);             // 5
  virtual void keyLeft(bool pressed);             // 6
  virtual void keyRight(bool pressed);            // 7
  virtual void keyEnter(bool pressed);            // 8
  virtual void keyExit(bool pressed);             // 9
  virtual void keyPages(bool pressed);            // 10
  virtual void keyMenu(bool pressed);             // 11
  virtual void keyZoomIn(bool pressed);           // 12
  virtual void keyZoomOut(bool pressed);          // 13
  virtual void keyZoomPair(bool pressed);         // 14
  virtual void keyNone(bool pressed);             // 15
  virtual void keyWaypoint(bool pressed);         // 16
  virtual void keyPower(bool pressed);            // 17
  virtual void addMenuItems();                    // 18
  virtual void refresh();                         // 19
  virtual void afterActivate();                   // 20
  void controlChanged(int slot) override;         // 21
  void controlCommitted(int slot) override;       // 22
  void controlAction(int slot) override;          // 23
  virtual void createControls();                  // 24
  virtual void afterCreate();                     // 25
  virtual void activated();                       // 26
  virtual void deactivated();                     // 27
  virtual void paint();                           // 28
  virtual void tick(std::uint32_t argument);      // 29
  virtual void edgeLeft();                        // 30
  virtual void edgeRight();                       // 31
  virtual void edgeUp();                          // 32
  virtual void edgeDown();                        // 33

  // ---- State, for the owner and for tests ----
  const WindowHandle& handle() const { return handle_; }
  void setHandle(const WindowHandle& handle) { handle_ = handle; }
  QueueId ownerQueue() const { return owner_; }
  bool created() const { return created_ != 0; }
  bool fullScreen() const { return fullScreen_ != 0; }
  bool coversScreen() const override { return fullScreen(); }
  const Rect& frame() const { return frame_; }
  std::int16_t focus() const { return focus_; }
  std::int16_t controlCount() const override { return controlCount_; }
  bool editing() const override { return editing_ != 0; }
  bool singleInput() const { return singleInput_ != 0; }
  bool tickActive() const { return tickActive_ != 0; }
  std::int16_t tickInterest() const { return tickInterest_; }
  bool suspended() const { return suspended_ != 0; }
  bool closeRequested() const { return closeRequested_ != 0; }
  bool keyRefused() const { return keyRefused_ != 0; }
  bool active() const { return active_ != 0; }
  bool lit() const { return lit_ != 0; }
  bool transient() const { return transient_ != 0; }
  bool showingHelp() const { return showHelp_ != 0; }
  bool titleAlternate() const { return titleAlternate_ != 0; }
  bool titleHighlight() const { return titleHighlight_ != 0; }
  std::uint32_t language() const { return language_; }
  const String& title() const { return title_; }
  bool verticalTitle() const { return verticalTitle_ != 0; }
  FormWindow* parent() const { return parent_.get(); }
  WindowTable* windowTable() const { return table_; }
  // The services the window may use (a port left null is a service it does without).
  const ScreenPorts& ports() const { return ports_; }
  // The control in a slot, or null.
  Widget* control(int slot) const override;
  // What the last build of a layout found without a maker (nothing found: record -1).
  const LayoutFault& layoutFault() const { return layoutFault_; }

 protected:
  // ---- For subclasses ----
  // Points the window at its control slots and navigation entries (arrays inside the subclass)
  // and sets the number of slots.
  void setControls(SharedHandle<Widget>* slots, NavigationEntry* navigation, int count);
  void setNavigation(int slot, int up, int down, int left, int right);
  // Builds the controls of a layout table (walked by its own length). A record whose kind has no
  // maker leaves its slot empty and fails the build: the result is kKindWithoutMaker and the
  // window keeps the first such record as its layoutFault (a debug build stops there).
  std::uint32_t buildControls(FormLayout records);
  // Puts a control into a slot, releasing the one there.
  void placeControl(int slot, SharedHandle<Widget> control);
  void setTitle(const String& title) { title_ = title; }
  void setVerticalTitle(bool on) { verticalTitle_ = on; }
  void setTitleFont(FontId font) { titleFont_ = font; }
  void setFocus(int slot) { focus_ = static_cast<std::int16_t>(slot); }
  // Forgets the parent (a window that reports nothing keeps no link to it).
  void releaseParent() { parent_.reset(); }
  // The events the window subscribes to when it is activated; its tick interest is their number.
  void setEvents(std::span<const std::uint32_t> events);
  Canvas& canvas() const { return *canvas_; }
  const SharedHandle<Canvas>& canvasHandle() const { return canvas_; }
  Mutex* lock() const { return lock_; }
  std::int16_t screenWidth() const { return screenWidth_; }
  std::int16_t screenHeight() const { return screenHeight_; }
  // Resizes and moves the window (centred when asked), as the constructor places it.
  void place(int x, int y, int w, int h, bool centred);

  // The two halves of paint: the frame with the title (plain, or framed as on the sonar pages)
  // and the controls with the help balloon.
  void drawFrame(bool plain);
  void drawControls();

  // Requests to the group manager.
  void requestRedraw();
  void refuseKey() override;
  // Refuses a key once while it is held: auto-repeated presses are not refused again.
  void refuseOnce();
  // The key was let go: its next press may be refused again.
  void clearKeyRefused() { keyRefused_ = 0; }
  void windowChanged();
  void openWindow(const WindowIdentity& identity);
  void closeWindow(const WindowIdentity& identity);
  void setKeyRepeat(std::uint32_t key, bool enabled, std::uint32_t interval);
  // The group manager's queue that serves this window, with this window's queue as the sender.
  GroupManagerClient manager() const;

  // The focused control as a FocusWidget or an InputControl, or null.
  FocusWidget* focusWidget(int slot) const;
  InputControl* inputControl(int slot) const;
  // A control that the arrows may move the focus to: a visible FocusWidget.
  bool canTakeFocus(int slot) const;

 private:
  void handleEvent(std::uint32_t event);
  void activate();
  void paintState(std::uint32_t event);
  void arrow(Direction direction, bool pressed);
  void edge(Direction direction);
  void moveFocus(int from, int to);
  void editingSwitched(bool on) override;
  // Ends a key that the window does not use: a page refuses it, any other window closes.
  void closeOrRefuse();
  void key(std::uint32_t event);
  void subscribe();
  void unsubscribe();

  WindowIdentity identity_;
  QueueId owner_;
  std::uint8_t created_ = 0;
  std::uint8_t fullScreen_ = 0;
  std::int16_t tickInterest_ = 0;
  SharedHandle<FormWindow> parent_;
  std::uint32_t language_ = 0;
  WindowHandle handle_;
  WindowTable* table_ = nullptr;
  ScreenPorts ports_;
  SharedHandle<Canvas> canvas_;
  Mutex* lock_ = nullptr;
  SharedHandle<Widget>* controls_ = nullptr;
  NavigationTable navigation_;
  std::int16_t focus_ = 0;
  std::int16_t controlCount_ = 0;
  LayoutFault layoutFault_;
  std::uint8_t editing_ = 0;
  std::uint8_t transient_ = 0;
  std::uint8_t active_ = 0;
  std::uint8_t lit_ = 0;
  std::uint8_t showHelp_ = 0;
  std::uint8_t titleAlternate_ = 0;
  std::uint8_t titleHighlight_ = 0;
  Rect frame_;
  std::int16_t width_ = 0;
  std::int16_t height_ = 0;
  std::int16_t screenWidth_ = 320;
  std::int16_t screenHeight_ = 320;
  std::uint8_t centred_ = 0;
  String title_;
  std::uint8_t verticalTitle_ = 0;
  FontId titleFont_ = 9;
  std::uint8_t keyRefused_ = 0;
  std::uint8_t tickActive_ = 0;
  std::uint8_t subscribed_ = 0;
  std::uint8_t closeRequested_ = 0;
  std::uint8_t suspended_ = 0;
  std::uint8_t singleInput_ = 0;
  std::array<std::uint32_t, kMaxEvents> events_{};
};

}  // namespace r50
