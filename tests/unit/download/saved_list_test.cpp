#include "download/saved_list.h"

#include <gtest/gtest.h>

#include <random>

namespace tunevale {
namespace {

SavedTask Task(const std::string& url, EDownloadState state, std::vector<std::string> comment) {
  return {url, "/tmp/dl/" + url.substr(url.size() - 1) + ".mtd", "", std::move(comment), state,
          {true, 2, ""}};
}

TEST(SavedList, WritesTheKnownLayout) {
  const std::string text = SerializeSavedList({Task("http://h/a", KFinished, {"Title=Rock & Roll"})});
  EXPECT_EQ(text,
            "[Global]\r\nItemCount=1\r\n\r\n"
            "[0]\r\nURL=http://h/a\r\nFileName=/tmp/dl/a.mtd\r\nCaption=\r\n"
            "Comment=\"Title=Rock & Roll\"\r\nState=5\r\nINeedRedirect=1\r\nRedirectTheme=2\r\n"
            "RedirectURL=\r\n\r\n");
}

TEST(SavedList, RoundTripKeepsFinishedAndMakesTheRestReady) {
  const std::vector<SavedTask> tasks = {
      Task("http://h/1", KFinished, {"Title=Say \"hi\"", "Long=225"}),
      Task("http://h/2", KDownloading, {"Artist=Zoë & Zeno"}),
      Task("http://h/3", KFailed, {}),
  };
  const std::vector<SavedTask> loaded = ParseSavedList(SerializeSavedList(tasks));
  ASSERT_EQ(loaded.size(), 3u);
  EXPECT_EQ(loaded[0].state, KFinished);
  EXPECT_EQ(loaded[1].state, KReady);
  EXPECT_EQ(loaded[2].state, KReady);
  for (size_t i = 0; i < tasks.size(); ++i) {
    EXPECT_EQ(loaded[i].url, tasks[i].url);
    EXPECT_EQ(loaded[i].fileName, tasks[i].fileName);
    EXPECT_EQ(loaded[i].comment, tasks[i].comment);
    EXPECT_EQ(loaded[i].redirect, tasks[i].redirect);
  }
}

TEST(SavedList, ReadsOnlyWhatItemCountCoversInIndexOrder) {
  const std::string text =
      "[global]\nitemcount=2\n"
      "[1]\nURL=http://h/second\n"
      "[0]\nurl=  http://h/first  \nState=5\nRedirectTheme=x\n"
      "[2]\nURL=http://h/left-over\n"
      "[03]\nURL=http://h/not-an-index\n";
  const std::vector<SavedTask> loaded = ParseSavedList(text);
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0].url, "http://h/first");
  EXPECT_EQ(loaded[0].state, KFinished);
  EXPECT_EQ(loaded[0].redirect.RedirectTheme, 1);
  EXPECT_EQ(loaded[1].url, "http://h/second");
}

TEST(SavedList, DamagedFilesLoadWhatIsValid) {
  EXPECT_TRUE(ParseSavedList("").empty());
  EXPECT_TRUE(ParseSavedList("[Global]\nItemCount=2000000000\n").empty());
  // Truncated in the middle of a section, and a section with no values.
  const std::vector<SavedTask> truncated =
      ParseSavedList("[Global]\nItemCount=3\n[0]\nURL=http://h/a\nFileName=/x\n[1]\n[2]\nURL=http://h/c\nComm");
  ASSERT_EQ(truncated.size(), 2u);
  EXPECT_EQ(truncated[1].url, "http://h/c");

  std::mt19937 random(3);
  std::string junk(1 << 20, '\0');
  for (char& c : junk) c = static_cast<char>(random());
  EXPECT_TRUE(ParseSavedList(junk).empty());

  const std::string longValue(5000, 'x');
  const auto cut = ParseSavedList("[Global]\nItemCount=1\n[0]\nURL=http://h/" + longValue + "\n");
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].url.size(), 2047u);
}

}  // namespace
}  // namespace tunevale
