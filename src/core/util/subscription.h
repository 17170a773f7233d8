#pragma once

#include <functional>
#include <utility>

namespace tunevale {

// A listener's place in an Event. Leaving it (Unsubscribe, or the handle going out of scope)
// removes that listener only; it is safe during a callback and after the event is gone.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> unsubscribe) : unsubscribe_(std::move(unsubscribe)) {}
  ~Subscription() { Unsubscribe(); }
  Subscription(Subscription&& other) noexcept
      : unsubscribe_(std::exchange(other.unsubscribe_, {})) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Unsubscribe();
      unsubscribe_ = std::exchange(other.unsubscribe_, {});
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

  void Unsubscribe() {
    if (auto unsubscribe = std::exchange(unsubscribe_, {})) unsubscribe();
  }
  bool Active() const { return static_cast<bool>(unsubscribe_); }

 private:
  std::function<void()> unsubscribe_;
};

}  // namespace tunevale
