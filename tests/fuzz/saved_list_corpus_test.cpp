#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/saved_list_round_trip.h"
#include "support/temp_dir.h"

namespace tunevale {
namespace {

// The fuzzer's corpus, each file a case it once found or a seed, runs with every test run.
TEST(SavedListFuzzCorpus, EveryCaseRoundTrips) {
  size_t cases = 0;
  for (const auto& entry : std::filesystem::directory_iterator(TUNEVALE_FUZZ_CORPUS)) {
    EXPECT_TRUE(test::SavedListRoundTrips(test::ReadFile(entry.path().string()))) << entry.path();
    ++cases;
  }
  EXPECT_GT(cases, 0u);
}

}  // namespace
}  // namespace tunevale
