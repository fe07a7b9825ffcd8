#pragma once

#include <cstdint>

#include "foundation/SharedArray.h"
#include "foundation/SharedHandle.h"
#include "kernel/QueueId.h"

namespace r50 {

// Nothing: the payload type of lists whose entries carry none.
struct NoPayload : HeapObject {};

// A small fixed-capacity list through which a server remembers who wants its notifications: each
// entry is the subscriber's own tag for what it asked for, its queue and an optional payload (a
// timer, for instance). Entries are walked by index in array order. Not locked: its owner guards
// it with its own mutex.
template <class Payload = NoPayload>
class SubscriberList {
 public:
  struct Entry {
    std::uint32_t tag = 0;
    QueueId queue = QueueId::none();
    SharedHandle<Payload> payload;
  };

  SubscriberList() = default;
  explicit SubscriberList(std::int16_t capacity) { make(capacity); }

  // Allocates room for `capacity` entries; the list is empty afterwards. False when the heap is
  // exhausted (the list then takes nothing).
  bool make(std::int16_t capacity) {
    entries_ = SharedArray<Entry>::make(capacity > 0 ? static_cast<std::size_t>(capacity) : 0);
    count_ = 0;
    capacity_ = entries_ ? capacity : 0;
    return !entries_.isNull();
  }

  // False when the list is full; the list is then unchanged.
  bool add(std::uint32_t tag, QueueId queue, SharedHandle<Payload> payload = {}) {
    if (count_ >= capacity_) return false;
    Entry& entry = entries_[static_cast<std::size_t>(count_++)];
    entry.tag = tag;
    entry.queue = queue;
    entry.payload = std::move(payload);
    return true;
  }

  // Removes the first entry whose tag and queue both match, by moving the last entry into its
  // place (the order is not kept). False when none matches.
  bool remove(std::uint32_t tag, QueueId queue) {
    for (std::int16_t i = 0; i < count_; ++i) {
      Entry& entry = entries_[static_cast<std::size_t>(i)];
      if (entry.tag == tag && entry.queue == queue) {
        removeAt(i);
        return true;
      }
    }
    return false;
  }

  void removeAll() {
    while (count_ > 0) removeAt(0);
  }

  // Removes the entry at index `i` (0 <= i < count) the same way: the last entry takes its place.
  void removeAt(std::int16_t i) {
    Entry& last = entries_[static_cast<std::size_t>(count_ - 1)];
    Entry& slot = entries_[static_cast<std::size_t>(i)];
    if (&slot != &last) {
      slot.tag = last.tag;
      slot.queue = last.queue;
      slot.payload = last.payload;
    }
    last.payload.reset();
    last.tag = 0;
    last.queue = QueueId::none();
    --count_;
  }

  std::int16_t count() const { return count_; }
  std::int16_t capacity() const { return capacity_; }
  const Entry& entry(std::int16_t i) const { return entries_[static_cast<std::size_t>(i)]; }

 private:
  SharedArray<Entry> entries_;
  std::int16_t count_ = 0;
  std::int16_t capacity_ = 0;
};

}  // namespace r50
