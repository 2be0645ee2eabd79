/*
 * Appends single events to a capped list, with AddUnique scanning for an equal record before it
 * calls Add.
 */
#include "events/single_events_list.h"

#include <algorithm>
#include <new>

namespace natalfit::events {

bool TSingleEventsList::Add(const SingleEvent& e) {
  if (Count() >= kCapacity) return false;
  try {
    items_.push_back(e);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool TSingleEventsList::AddUnique(const SingleEvent& e) {
  // The scan is linear, so filling a list this way takes quadratic time.
  const bool held = std::any_of(items_.begin(), items_.end(), [&](const SingleEvent& r) { return SingleEventEquals(r, e); });
  return !held && Add(e);
}

}  // namespace natalfit::events
