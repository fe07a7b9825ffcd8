#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace r50 {

// Reference counting of firmware objects. The count sits in the word in front of each object in
// the device heap: -1 while nobody holds it, one less for every holder. Objects outside the heap
// (statics, constants) are held without counting and never freed.
namespace sharedcount {
// Adds a holder. Does nothing for null or an object outside the device heap.
void addRef(const void* object);
// Drops a holder; true when that was the last one and the object must now be deleted.
bool release(const void* object);
// The number of holders (0 for none); -1 for an object that is not counted.
int holders(const void* object);
}  // namespace sharedcount

// An intrusive reference-counted pointer to a firmware object: whoever lets go last frees it.
// The count word belongs to the whole object, so a handle to a polymorphic class finds it through
// the object's most derived address; deleting goes through the class's own (virtual) destructor
// and its class-level delete.
template <class T>
class SharedHandle {
 public:
  SharedHandle() = default;
  SharedHandle(std::nullptr_t) {}
  explicit SharedHandle(T* object) : object_(object) { sharedcount::addRef(start(object_)); }
  SharedHandle(const SharedHandle& other) : SharedHandle(other.object_) {}
  SharedHandle(SharedHandle&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  SharedHandle(const SharedHandle<U>& other) : SharedHandle(static_cast<T*>(other.get())) {}
  ~SharedHandle() { drop(object_); }

  SharedHandle& operator=(const SharedHandle& other) {
    assign(other.object_);
    return *this;
  }
  SharedHandle& operator=(SharedHandle&& other) noexcept {
    if (this != &other) {
      T* old = std::exchange(object_, std::exchange(other.object_, nullptr));
      drop(old);
    }
    return *this;
  }
  SharedHandle& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  // Holds `object` instead of what was held; the old object may be freed.
  void assign(T* object) {
    if (object == object_) return;
    sharedcount::addRef(start(object));
    T* old = std::exchange(object_, object);
    drop(old);
  }
  void reset() { drop(std::exchange(object_, nullptr)); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  friend bool operator==(const SharedHandle& a, const SharedHandle& b) { return a.object_ == b.object_; }
  friend bool operator==(const SharedHandle& a, std::nullptr_t) { return a.object_ == nullptr; }

 private:
  static const void* start(const T* object) {
    if constexpr (std::is_polymorphic_v<T>) {
      return object != nullptr ? dynamic_cast<const void*>(object) : nullptr;
    } else {
      return object;
    }
  }
  static void drop(T* object) {
    if (sharedcount::release(start(object))) delete object;
  }

  T* object_ = nullptr;
};

// Makes a firmware object in the device heap and holds it. Empty when the heap is exhausted.
template <class T, class... Args>
SharedHandle<T> makeShared(Args&&... args) {
  T* object = new T(std::forward<Args>(args)...);
  return SharedHandle<T>(object);
}

}  // namespace r50
