#pragma once

#include <cstdint>

#include "foundation/SharedHandle.h"

namespace r50 {

// The two links a node keeps for the list it is in; both hold the neighbour.
template <class T>
struct ListLinks {
  SharedHandle<T> next;
  SharedHandle<T> previous;
};

// A doubly linked list whose links are shared handles: it carries queue contents, waiter lists and
// directory entries. The list holds every node it contains; a node is in at most one list through
// a given `ListLinks` member. Not locked: its owner guards it.
template <class T, ListLinks<T> T::*Links = &T::links>
class HandleList {
 public:
  HandleList() = default;
  HandleList(const HandleList&) = delete;
  HandleList& operator=(const HandleList&) = delete;
  ~HandleList() { clear(); }

  std::uint16_t count() const { return count_; }
  bool isEmpty() const { return count_ == 0; }
  T* first() const { return head_.get(); }
  T* last() const { return tail_.get(); }
  static T* next(const T& node) { return (node.*Links).next.get(); }
  static T* previous(const T& node) { return (node.*Links).previous.get(); }

  void append(const SharedHandle<T>& node) { insertBefore(node, nullptr); }

  // Puts `node` in front of `before`, or at the tail when `before` is null.
  void insertBefore(const SharedHandle<T>& node, T* before) {
    ListLinks<T>& links = (*node).*Links;
    if (before == nullptr) {
      links.previous = tail_;
      if (tail_) {
        ((*tail_).*Links).next = node;
      } else {
        head_ = node;
      }
      tail_ = node;
    } else {
      ListLinks<T>& beforeLinks = before->*Links;
      links.previous = beforeLinks.previous;
      links.next.assign(before);
      if (beforeLinks.previous) {
        ((*beforeLinks.previous).*Links).next = node;
      } else {
        head_ = node;
      }
      beforeLinks.previous = node;
    }
    ++count_;
  }

  // Takes the first node out; empty when the list is.
  SharedHandle<T> takeHead() {
    SharedHandle<T> node = head_;
    if (node) remove(*node);
    return node;
  }

  // Takes `node`, which must be in this list, out of it.
  void remove(T& node) {
    SharedHandle<T> keep(&node);  // the list's own references go below
    ListLinks<T>& links = node.*Links;
    if (links.previous) {
      ((*links.previous).*Links).next = links.next;
    } else {
      head_ = links.next;
    }
    if (links.next) {
      ((*links.next).*Links).previous = links.previous;
    } else {
      tail_ = links.previous;
    }
    links.next.reset();
    links.previous.reset();
    --count_;
  }

  // Drops every node, one at a time (a long list is never freed by a chain of destructors).
  void clear() {
    while (head_) remove(*head_);
  }

 private:
  std::uint16_t count_ = 0;
  SharedHandle<T> head_;
  SharedHandle<T> tail_;
};

}  // namespace r50
