/*
 * Checks PlayByIndexRecord, which picks the entry to play from a rendered result record by number,
 * stepping forwards or backwards over entries the page left out. Entries are numbered suggestions
 * first, then result lists, and a result that repeats a suggestion keeps its number but is
 * skipped.
 */
#include "pages/play_by_index.h"

#include <gtest/gtest.h>

namespace tunevale {
namespace {

// Two suggestions, then three result entries of which the first repeats a suggestion.
const NameValueList kRecord({
    "Suggest0=s0|First &amp; Co|225",
    "Suggest1=s1|Second|abc",
    "LIST0=s1",
    "TITLE0=Second",
    "RUNTIME0=1:00",
    "LIST1=r1",
    "TITLE1=Rock &amp; Roll 100%",
    "RUNTIME1=<b>3:45</b>",
    "LIST2=s0",
    "TITLE2=First",
    "RUNTIME2=2:00",
    "SCOUNT=2",
    "VCOUNT=5",
});

// In kRecord entry 2 (s1) and entry 4 (s0) repeat suggestions, so they step to entry 3 going
// forwards, or to 1 going backwards from 2, or off the list going forwards from 4.
TEST(PlayByIndexRecord, StepsOverEntriesThePageLeftOut) {
  struct Case {
    int entry;
    bool backwards;
    std::optional<int> played;
    const char* id;
    const char* title;
    int length;
  };
  const Case cases[] = {
      {0, false, 0, "s0", "First &amp; Co", 225},
      {1, true, 1, "s1", "Second", 0},
      {2, false, 3, "r1", "Rock & Roll 100%", 225},
      {2, true, 1, "s1", "Second", 0},
      {3, true, 3, "r1", "Rock & Roll 100%", 225},
      // The last entry repeats a suggestion; stepping on leaves the list.
      {4, false, {}, "", "", 0},
      {4, true, 3, "r1", "Rock & Roll 100%", 225},
      {5, false, {}, "", "", 0},
      {-1, true, {}, "", "", 0},
  };
  // Fields the index lookup does not set must come through from this record unchanged.
  TUrlInfo current;
  current.Action = kActionDownload;
  current.SC_Key = "love";
  current.ConvertType = "mp3";
  current.Page = 2;
  for (const Case& c : cases) {
    // Length comes from the suggestion's third field ("abc" gives 0) or from the tag-stripped
    // runtime, so "<b>3:45</b>" is 3 × 60 + 45 = 225 seconds.
    const auto play = PlayByIndexRecord(kRecord, c.entry, c.backwards, current);
    ASSERT_EQ(play.has_value(), c.played.has_value()) << c.entry << c.backwards;
    if (!play) continue;
    EXPECT_EQ(play->PId, *c.played) << c.entry;
    EXPECT_EQ(play->Id, c.id) << c.entry;
    // A result title has "&amp;" decoded while a suggestion title is kept as written.
    EXPECT_EQ(play->Title, c.title) << c.entry;
    EXPECT_EQ(play->Long, c.length) << c.entry;
    EXPECT_EQ(play->Action, kActionPlay);
    // The rest carries over from the last command.
    EXPECT_EQ(play->SC_Key, "love");
    EXPECT_EQ(play->ConvertType, "mp3");
    EXPECT_EQ(play->Page, 2);
  }
}

// LIST0=a repeats Suggest0, so entry 2 steps on to c (3) or back to b (1).
TEST(PlayByIndexRecord, TheDescribedCase) {
  const NameValueList record({"Suggest0=a|A|1", "Suggest1=b|B|2", "LIST0=a", "LIST1=c", "TITLE1=C",
                              "RUNTIME1=0:03", "SCOUNT=2", "VCOUNT=4"});
  EXPECT_EQ(PlayByIndexRecord(record, 2, false, {})->PId, 3);
  EXPECT_EQ(PlayByIndexRecord(record, 2, false, {})->Id, "c");
  EXPECT_EQ(PlayByIndexRecord(record, 2, true, {})->PId, 1);
  EXPECT_EQ(PlayByIndexRecord(record, 2, true, {})->Id, "b");
}

TEST(PlayByIndexRecord, NothingWithoutARenderedRecordOrBeyondTheList) {
  EXPECT_FALSE(PlayByIndexRecord(NameValueList(), 0, false, {}));
  // A record without VCOUNT yields nothing even though it has a suggestion.
  EXPECT_FALSE(PlayByIndexRecord(NameValueList({"Suggest0=a|A|1", "SCOUNT=1"}), 0, false, {}));
  // A count that promises more than the lists hold, and repeats all the way: bounded.
  const NameValueList lying({"Suggest0=|empty id|1", "SCOUNT=1", "VCOUNT=2000000000"});
  // An empty id cannot be played, and a two-billion VCOUNT must not turn the forward search into
  // an endless one.
  EXPECT_FALSE(PlayByIndexRecord(lying, 0, false, {}));
  EXPECT_FALSE(PlayByIndexRecord(lying, 5, false, {}));
}

}  // namespace
}  // namespace tunevale
