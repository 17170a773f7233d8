/*
 * Tests how "id|title|seconds" suggestion values are read from a record and searched by video id.
 */
#include "search/suggestions.h"

#include <gtest/gtest.h>

namespace tunevale {
namespace {

// Fields are split at "|". Missing ones are empty, and anything after the third field is ignored.
TEST(ParseSuggestion, MissingFieldsAreEmptyAndExtraOnesIgnored) {
  const Suggestion full = ParseSuggestion("abc|Song|200");
  EXPECT_EQ(full.id, "abc");
  EXPECT_EQ(full.title, "Song");
  EXPECT_EQ(full.seconds, "200");

  const Suggestion idOnly = ParseSuggestion("abc");
  EXPECT_EQ(idOnly.id, "abc");
  EXPECT_EQ(idOnly.title, "");
  EXPECT_EQ(idOnly.seconds, "");

  const Suggestion extra = ParseSuggestion("abc|A|B|300");
  EXPECT_EQ(extra.title, "A");
  EXPECT_EQ(extra.seconds, "B");

  EXPECT_EQ(ParseSuggestion("|T|").title, "T");
}

TEST(ReadSuggestions, StopAtTheFirstEmptyValue) {
  const NameValueList record(
      {"suggest0=a|A|1", "Suggest1=b|B|2", "Suggest1=shadowed|X|9", "Suggest2=", "Suggest3=d|D|4"});
  // Names match without case and the first duplicate wins. Reading stops at the empty Suggest2, so
  // Suggest3 is never reached.
  const auto suggestions = ReadSuggestions(NameValueIndex(record));
  ASSERT_EQ(suggestions.size(), 2u);
  EXPECT_EQ(suggestions[1].id, "b");
}

TEST(CheckVIDExists, ComparesIdsExactlyOverTheReadableSuggestions) {
  const NameValueList record({"Suggest0=abc|Song|200", "Suggest1=def|Other|100"});
  EXPECT_TRUE(CheckVIDExists("abc", record));
  EXPECT_TRUE(CheckVIDExists("def", record));
  EXPECT_FALSE(CheckVIDExists("ABC", record));
  EXPECT_FALSE(CheckVIDExists("ab", record));
  EXPECT_FALSE(CheckVIDExists("Song", record));

  const NameValueList gap({"Suggest1=abc|Song|200"});
  // With no Suggest0 the reading stops at once, so the abc in Suggest1 is not found.
  EXPECT_FALSE(CheckVIDExists("abc", gap));
  EXPECT_FALSE(CheckVIDExists("", gap));
}

}  // namespace
}  // namespace tunevale
