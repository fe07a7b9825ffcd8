// The event generator's side of the data port: the receive callback that runs the data link,
// the port's reopening at start-up, and the tick's handling of data blocks.
#include "kernel/KernelLock.h"
#include "services/EventGenerator.h"
#include "servers/GroupManagerRequests.h"
#include "servers/ModeIds.h"
#include "sonar/SonarEngine.h"
#include "storage/SerialPorts.h"

namespace r50 {

void EventGenerator::receiveData(const SharedArray<std::uint8_t>& data, std::int32_t count, void* context) {
  auto& generator = *static_cast<EventGenerator*>(context);
  DataLinkReceiver::Requests requests;
  KernelLock::Guard guard(kernelLock());
  generator.dataLink_.receive(data.data(), count, requests);
  if (requests.connected) generator.connected_.store(true);
  // Only queues the zero bytes of the change: the port thread sends them after this returns.
  if (requests.baud != 0) serialPorts().setBaud(kDataPort, requests.baud);
}

void EventGenerator::reopenDataPort() {
  SerialPorts& ports = serialPorts();
  ports.close(kDataPort);
  {
    KernelLock::Guard guard(kernelLock());
    dataLink_.reset();
  }
  ports.open(kDataPort, kDataPortBaud, &EventGenerator::receiveData, this);
}

void EventGenerator::serviceDataLink() {
  DataLinkReceiver::TickWork work;
  {
    Mutex::Guard guard(mutex_);
    KernelLock::Guard kernel(kernelLock());
    work = dataLink_.takeTickWork();
  }
  if (work.blockStarted) {
    GroupManagerClient::find().setLayout(ModeIds::SoftwareUpdate, ModeIds::SoftwareUpdatePage);
    // The chart stands still while the unit takes in data.
    SonarEngine& engine = sonarEngine();
    RangeRecord range = engine.getRange();
    range.chartRunning = 0;
    engine.setRange(range);
  }
  // The unit does nothing with the data of a block: one that passes its check is dropped just
  // like one that fails it.
  const bool intact = work.block && DataLinkReceiver::blockIntact(work.block.data(), work.length);
  bool statusChanged = false;
  {
    KernelLock::Guard kernel(kernelLock());
    if (work.block) dataLink_.noteChecked(intact);
    statusChanged = dataLink_.takeStatusChange();
  }
  // The update screen shows the status; it is repainted when the status changes, at most once a
  // tick.
  if (statusChanged) fire(EventUpdateStatus);
}

bool EventGenerator::dataBlockInProgress() {
  KernelLock::Guard guard(kernelLock());
  return dataLink_.blockInProgress();
}

UpdateStatus EventGenerator::updateStatus() {
  KernelLock::Guard guard(kernelLock());
  return dataLink_.updateStatus();
}

DataLinkReceiver::Counts EventGenerator::dataLinkCounts() {
  KernelLock::Guard guard(kernelLock());
  return dataLink_.counts();
}

}  // namespace r50
