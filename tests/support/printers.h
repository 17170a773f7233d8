#pragma once

#include <ostream>

#include "download/download_types.h"

// Readable values in failure messages; found by GoogleTest through the types' namespace.
namespace tunevale {

inline void PrintTo(EDownloadState state, std::ostream* out) { *out << StateName(state); }

}  // namespace tunevale
