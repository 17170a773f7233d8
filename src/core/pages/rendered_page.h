#pragma once

#include <string>

#include "util/status.h"

namespace tunevale {

// The HTML text of a page made from a template, or why there is none (a template that cannot
// be read or is malformed, a value that cannot be decoded). Then the caller shows a failure
// page instead.
struct [[nodiscard]] RenderedPage {
  Status status;
  std::string html;
};

}  // namespace tunevale
