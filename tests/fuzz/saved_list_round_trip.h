#pragma once

#include <string_view>

namespace tunevale::test {

// Whatever a saved list holds, the tasks read from it are read again the same after they are
// saved: nothing a task keeps is lost or changed by a save (a comment longer than a value may
// be once quoted is left out, as it is cut on reading).
bool SavedListRoundTrips(std::string_view text);

}  // namespace tunevale::test
