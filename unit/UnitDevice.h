#pragma once

#include <cstdint>
#include <span>

#include "kernel/Initialization.h"
#include "servers/KeyCode.h"
#include "storage/DataLinkReceiver.h"

namespace r50 {

// The unit as its frontends see it (the faceplate window, and the headless runner with its key
// scripts and its random key walk): its keys, the group manager's requests a frontend makes, and
// figures read while the unit stands still. Frontends are host threads, not tasks: each call acts
// inside the kernel's interrupt bracket (inside the caller's, if it holds one), and nothing in
// it uses the host's allocator, which a stopped task may hold.
//
// The face holds nothing of its own: it acts on the unit running in this process, whichever
// task table started it. Before one runs, keys go nowhere and requests are not sent.
class UnitDevice {
 public:
  using DataLinkCounts = DataLinkReceiver::Counts;

  // The device heap: the chunks given out, and the bytes the live objects asked for (the same
  // objects always need the same, whichever free chunks the heap happened to give them); each
  // now and at the most.
  struct HeapFigures {
    std::int32_t inUse = 0;
    std::int32_t peak = 0;
    std::int32_t needed = 0;
    std::int32_t neededPeak = 0;
  };

  // What the unit shows and keeps, read at one moment.
  struct Probe {
    // The group manager's: the overlays it shows, those it has opened since the start, whether
    // it believes a key is down, and the page it shows (mode and page).
    std::int32_t overlays = 0;
    std::uint32_t overlaysOpened = 0;
    bool keyDown = false;
    std::int32_t layoutMode = 0;
    std::int32_t layoutPage = 0;
    HeapFigures heap;
    // The settings store: its size, the zoom step all chart pages share, and every chart page's
    // data options (depth size and overlays), hashed.
    std::uint32_t storeBytes = 0;
    std::int32_t zoomStep = 0;
    std::uint64_t chartOptions = 0;
  };

  // Starts the unit's firmware on `platform` from the unit's own task table, in `mode`; see
  // startDevice(). `observer` sees every task switch from the first. Once per process.
  static Device& start(platform::Platform& platform, StartMode mode,
                       Kernel::SwitchObserver observer = nullptr, void* observerContext = nullptr);

  // Keys pressed or let go, given to the key server in order inside one bracket. `keys` are the
  // key server's numbers (KeyCode).
  void pressKeys(std::span<const std::int32_t> keys);
  void releaseKeys(std::span<const std::int32_t> keys);
  void press(KeyCode key);
  void release(KeyCode key);

  // The group manager's requests: redraw the whole screen (RefreshAll), run the power-off
  // sequence (Shutdown), close every overlay (CloseAllWindows). False when the request could
  // not be sent: no unit or group manager yet, or its queue is full.
  bool requestRefresh();
  bool requestShutdown();
  bool closeAllWindows();

  // Whether the group manager has started the interface (shows its first page).
  bool interfaceStarted();
  // Whether the unit has worked off all it was given: the Idle task runs and no task is ready.
  bool idle();
  HeapFigures heap();
  Probe probe();
  // The data port's counts so far. Takes the kernel lock alone; call it once the event generator
  // runs.
  DataLinkCounts dataLinkCounts();
};

}  // namespace r50
