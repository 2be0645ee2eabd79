// A list of single events that grows up to a fixed capacity; records are never removed.
#pragma once

#include <cstddef>
#include <vector>

#include "events/single_event.h"

namespace natalfit::events {

class TSingleEventsList {
 public:
  static constexpr int kCapacity = 180000;

  // False when the list is full or the copy cannot be stored; the content then stays.
  bool Add(const SingleEvent& e);
  // False, adding nothing, when a held record equals e.
  bool AddUnique(const SingleEvent& e);
  int Count() const { return static_cast<int>(items_.size()); }
  const SingleEvent& operator[](int i) const { return items_[static_cast<std::size_t>(i)]; }

 private:
  std::vector<SingleEvent> items_;
};

}  // namespace natalfit::events
