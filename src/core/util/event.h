#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "util/subscription.h"

namespace tunevale {

// An event of the UI thread with any number of listeners, called in the order they
// subscribed. Subscribing never replaces another listener. A listener that leaves during a
// call is not called any more, also in that same call; one that joins is called from the
// next call on. Reference arguments reach every listener, so an out-parameter set by one is
// seen by the next.
template <typename... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  Subscription Subscribe(Listener listener) {
    auto slot = std::make_shared<Slot>(Slot{std::move(listener), true});
    state_->listeners.push_back(slot);
    return Subscription([weakState = std::weak_ptr<State>(state_), weakSlot = std::weak_ptr(slot)] {
      const auto slot = weakSlot.lock();
      if (!slot) return;
      slot->active = false;
      if (const auto state = weakState.lock()) std::erase(state->listeners, slot);
    });
  }

  // Calls every listener. The event's owner may be destroyed by a listener meanwhile.
  void operator()(Args... args) const {
    const std::vector<std::shared_ptr<Slot>> listeners = state_->listeners;
    for (const auto& slot : listeners) {
      if (slot->active) slot->listener(args...);
    }
  }

  bool HasListeners() const { return !state_->listeners.empty(); }

  // For an owner that goes away: nothing is called any more; the handles stay harmless.
  void UnsubscribeAll() {
    for (const auto& slot : state_->listeners) slot->active = false;
    state_->listeners.clear();
  }

 private:
  struct Slot {
    Listener listener;
    bool active;
  };
  struct State {
    std::vector<std::shared_ptr<Slot>> listeners;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace tunevale
