/*
 * Tests the keyword history kept in TSettings as keywordCount plus keyword0, keyword1 and so on,
 * stored oldest first. AddKeywordHistory appends a keyword, FillKeywordList reads the history back
 * newest first, and ClearKeywordHistory empties it.
 */
#include "search/keyword_history.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace tunevale {
namespace {

using Items = std::vector<std::string>;

class KeywordHistoryTest : public testing::Test {
 protected:
  // The settings use three folders inside the temporary folder. Any flush failure is reported as a
  // test failure rather than passing silently.
  KeywordHistoryTest() : settings_({dir_.Path("program"), dir_.Path("user"), dir_.Path("common")}) {
    EXPECT_TRUE(settings_.SelectSettingsScope(false));
    settings_.SetFlushFailureHandler([](const std::string& error) { ADD_FAILURE() << error; });
  }
  void Add(const std::vector<std::string>& keywords) {
    for (const std::string& keyword : keywords) AddKeywordHistory(settings_, keyword);
  }
  // Reads the stored values directly in stored order, oldest first, bypassing FillKeywordList.
  Items Stored() const {
    Items items;
    const int count = settings_.ReadSettingInt("keywordCount", 0);
    for (int i = 0; i < count; ++i) {
      items.push_back(settings_.ReadSetting("keyword" + std::to_string(i), ""));
    }
    return items;
  }

  test::TempDir dir_;
  TSettings settings_;
};

TEST_F(KeywordHistoryTest, ARepeatedKeywordKeepsItsPlace) {
  // The repeated "a" is not moved to the end, and the empty keyword is not stored.
  Add({"a", "b", "a", ""});
  EXPECT_EQ(Stored(), (Items{"a", "b"}));
  EXPECT_EQ(FillKeywordList(settings_), (Items{"b", "a"}));
}

TEST_F(KeywordHistoryTest, TheEleventhKeywordDropsTheOldest) {
  // The history holds at most 10 keywords, so adding k11 drops k1.
  for (int i = 1; i <= 11; ++i) Add({"k" + std::to_string(i)});
  EXPECT_EQ(settings_.ReadSettingInt("keywordCount", 0), 10);
  EXPECT_EQ(Stored(), (Items{"k2", "k3", "k4", "k5", "k6", "k7", "k8", "k9", "k10", "k11"}));
  const Items list = FillKeywordList(settings_);
  ASSERT_EQ(list.size(), 10u);
  EXPECT_EQ(list.front(), "k11");
  EXPECT_EQ(list.back(), "k2");
}

TEST_F(KeywordHistoryTest, KeywordsAreComparedExactly) {
  Add({"Abba", "abba", "abba ", " abba"});
  EXPECT_EQ(Stored(), (Items{"Abba", "abba", "abba ", " abba"}));
}

// Clearing resets only the count, so old values stay in the file. The next Add starts again at
// keyword0.
TEST_F(KeywordHistoryTest, ClearingKeepsTheValuesButForgetsThem) {
  Add({"a", "b"});
  ASSERT_TRUE(ClearKeywordHistory(settings_));
  EXPECT_TRUE(FillKeywordList(settings_).empty());
  EXPECT_EQ(settings_.ReadSetting("keyword1", ""), "b");
  Add({"b"});
  EXPECT_EQ(Stored(), (Items{"b"}));
}

TEST_F(KeywordHistoryTest, ACountEditedOutOfRangeIsReadAsTheNearestLimit) {
  Add({"a", "b"});
  // A count above 10 is read as 10, and a negative count as 0. Adding after a negative count
  // restarts at keyword0.
  ASSERT_TRUE(settings_.WriteSettingInt("keywordCount", 5000));
  EXPECT_EQ(FillKeywordList(settings_).size(), 10u);
  ASSERT_TRUE(settings_.WriteSettingInt("keywordCount", -4));
  EXPECT_TRUE(FillKeywordList(settings_).empty());
  Add({"c"});
  EXPECT_EQ(Stored(), (Items{"c"}));
}

}  // namespace
}  // namespace tunevale
