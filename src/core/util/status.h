#pragma once

#include <string>
#include <utility>

namespace tunevale {

// Outcome of an operation that can fail with a message for the user or the log.
struct [[nodiscard]] Status {
  bool ok = true;
  std::string error;

  static Status Ok() { return {}; }
  static Status Error(std::string message) { return {false, std::move(message)}; }
  explicit operator bool() const { return ok; }
};

}  // namespace tunevale
