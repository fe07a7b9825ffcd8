#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "foundation/DeviceHeap.h"
#include "foundation/SharedHandle.h"

namespace r50 {

// A counted array of `T` in the device heap: the buffer of a string, a list's entries, a stream's
// bytes. Its block holds the element count and then the elements; like every firmware object it
// has a reference-count word in front and is freed by whoever lets go last.
template <class T>
class SharedArray {
  static_assert(alignof(T) <= DeviceHeap::kAlignment, "the device heap aligns to 8 bytes");

 public:
  SharedArray() = default;
  SharedArray(const SharedArray& other) : block_(other.block_) { sharedcount::addRef(block_); }
  SharedArray(SharedArray&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  ~SharedArray() { drop(block_); }
  SharedArray& operator=(SharedArray other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }

  // `length` value-initialised elements; an empty (null) array when the heap is exhausted.
  static SharedArray make(std::size_t length) {
    SharedArray array;
    void* block = deviceHeap().newObject(kHeaderBytes + length * sizeof(T));
    if (block == nullptr) return array;
    new (block) std::size_t(length);
    T* elements = elementsOf(block);
    for (std::size_t i = 0; i < length; ++i) new (elements + i) T();
    array.block_ = block;
    sharedcount::addRef(block);
    return array;
  }

  void reset() { drop(std::exchange(block_, nullptr)); }

  bool isNull() const { return block_ == nullptr; }
  explicit operator bool() const { return block_ != nullptr; }
  std::size_t size() const { return block_ != nullptr ? *static_cast<const std::size_t*>(block_) : 0; }
  T* data() const { return block_ != nullptr ? elementsOf(block_) : nullptr; }
  // Only for an index below size().
  T& operator[](std::size_t i) const { return elementsOf(block_)[i]; }
  T* begin() const { return data(); }
  T* end() const { return data() + size(); }
  // True when both name the same block.
  bool sameAs(const SharedArray& other) const { return block_ == other.block_; }

 private:
  static constexpr std::size_t kHeaderBytes = 8;
  static_assert(sizeof(std::size_t) <= kHeaderBytes);

  static T* elementsOf(void* block) {
    return std::launder(reinterpret_cast<T*>(static_cast<std::byte*>(block) + kHeaderBytes));
  }
  static void drop(void* block) {
    if (block == nullptr || !sharedcount::release(block)) return;
    if constexpr (!std::is_trivially_destructible_v<T>) {
      std::size_t length = *static_cast<std::size_t*>(block);
      T* elements = elementsOf(block);
      for (std::size_t i = length; i > 0; --i) elements[i - 1].~T();
    }
    deviceHeap().deleteObject(block);
  }

  void* block_ = nullptr;
};

}  // namespace r50
