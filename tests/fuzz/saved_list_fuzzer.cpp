#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/saved_list_round_trip.h"

// libFuzzer's entry: a saved list of any bytes must survive a save and a load.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!tunevale::test::SavedListRoundTrips(text)) std::abort();
  return 0;
}
