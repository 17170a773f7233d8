#include "util/regex.h"

#include <gtest/gtest.h>

namespace tunevale {
namespace {

TEST(Regex, ReportsWhyAPatternDoesNotCompile) {
  std::string error;
  EXPECT_FALSE(Regex::Compile("a(b", {}, &error));
  EXPECT_NE(error.find("offset 3"), std::string::npos) << error;
  EXPECT_FALSE(Regex::Compile("[z-a]"));
}

TEST(Regex, MatchesFromAnOffsetWithGroups) {
  const Regex pattern = *Regex::Compile("(a)|(b+)");
  const auto first = pattern.Match("xxbbba", 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->begin, 2u);
  EXPECT_EQ(first->end, 5u);
  EXPECT_FALSE(first->Matched(1));
  EXPECT_EQ(first->Group(1), "");
  EXPECT_EQ(first->Group(2), "bbb");
  EXPECT_EQ(first->Group(0), "bbb");
  EXPECT_EQ(first->groups.size(), 3u);

  const auto later = pattern.Match("xxbbba", 5);
  ASSERT_TRUE(later);
  EXPECT_EQ(later->Group(1), "a");
  EXPECT_FALSE(later->Matched(2));

  EXPECT_FALSE(pattern.Match("xxbbba", 6));
  EXPECT_FALSE(pattern.Match("xxbbba", 99));
}

TEST(Regex, FoldsCaseOnlyWhenAsked) {
  const Regex exact = *Regex::Compile("<b>");
  const Regex caseless = *Regex::Compile("<b>", {.caseless = true});
  EXPECT_FALSE(exact.Match("<B>"));
  EXPECT_TRUE(caseless.Match("<B>"));
}

TEST(Regex, WorksOnBytes) {
  // Not valid UTF-8 and a NUL byte inside: both are plain bytes here.
  const std::string subject(
      "\xff\xfe"
      "a\0b",
      5);
  const auto match = Regex::Compile("a.b")->Match(subject);
  ASSERT_TRUE(match);
  EXPECT_EQ(match->begin, 2u);
  EXPECT_EQ(Regex::Compile("\\xff")->Match(subject)->begin, 0u);
}

TEST(Regex, ListsNonEmptyMatchesWithoutOverlap) {
  const auto matches = Regex::Compile("a*")->AllMatches("baaxaaab");
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0].Group(0), "aa");
  EXPECT_EQ(matches[1].Group(0), "aaa");
  EXPECT_EQ(matches[1].begin, 4u);

  const auto pairs = Regex::Compile("aa")->AllMatches("aaaaa");
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[1].begin, 2u);
  EXPECT_TRUE(Regex::Compile("x")->AllMatches("").empty());
}

TEST(Regex, AHostileSubjectEndsTheSearchInsteadOfRunningForHours) {
  // Every "<i>" starts an attempt that runs to the end of the line before it fails: steps
  // growing with the square of the length, which only the limit over all starts stops.
  std::string subject;
  while (subject.size() < (2u << 20)) subject += "<i>";
  const Regex pattern = *Regex::Compile("<i>(.*)</i>");
  EXPECT_TRUE(pattern.AllMatches(subject).empty());
  EXPECT_FALSE(pattern.Match(subject));
  EXPECT_FALSE(pattern.ForEachMatch(subject, [](const RegexMatchView&) { return true; }))
      << "the walk says it was cut short";

  // Ordinary pages stay far below the limit: every entry of a large page is found.
  std::string page;
  for (int i = 0; i < 20000; ++i) page += "<i>" + std::to_string(i) + "</i>\n";
  const auto matches = pattern.AllMatches(page);
  ASSERT_EQ(matches.size(), 20000u);
  EXPECT_EQ(matches.back().Group(1), "19999");
}

// A long page of ordinary entries may need more steps than the least budget; the budget grows
// with the page, so its last entry is still found.
TEST(Regex, TheStepBudgetGrowsWithTheSubject) {
  const std::string entry = "<i>" + std::string(200, 'x') + "</i>\n";
  std::string page;
  while (page.size() < 2 * Regex::kMinSearchSteps / Regex::kSearchStepsPerByte) page += entry;
  page += "<i>fade</i>\n";
  // Some twelve steps a byte: more than the least budget allows for a page of this size.
  const Regex lazy = *Regex::Compile("<i>((?:a|b|c|d|e|f|g|h|x)*?)</i>");
  size_t count = 0;
  std::string last;
  EXPECT_TRUE(lazy.ForEachMatch(page, [&](const RegexMatchView& match) {
    ++count;
    last = std::string(match.Group(1));
    return true;
  }));
  EXPECT_EQ(count, page.size() / entry.size() + 1);
  EXPECT_EQ(last, "fade");
}

}  // namespace
}  // namespace tunevale
