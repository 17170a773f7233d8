/*
 * Checks that IdentityOf, given a task's address and parameter list, treats two tasks as one song
 * exactly when expected. It also checks that TMultiDownloader::AddTask refuses a second task with
 * the same identity and leaves the list at one task. With a video id, the identity is the id and
 * the format, and the id is compared case for case. Without an id, the address decides, so the
 * keyword matters and the format does not.
 */
#include "download/task_identity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "download/multi_downloader.h"
#include "net/network_thread.h"
#include "util/event_loop.h"

namespace tunevale {
namespace {

struct Song {
  std::string keyword;
  std::string id;
  std::string format;
  std::string title = "Summer Waves";
};

// The title goes into the address unencoded, so "another title" also changes the address.
std::string Address(const Song& song) {
  return "http://s/client/download.php?SC_KEY=" + song.keyword + "&ID=" + song.id +
         "&TITLE=" + song.title + "&LONG=200";
}

NameValueList Parameters(const Song& song) {
  std::vector<std::string> lines{"Action=2", "SC_Key=" + song.keyword, "Title=" + song.title,
                                 "ConvertType=" + song.format};
  // The Id entry is left out when the id is empty, which sends IdentityOf to the address.
  if (!song.id.empty()) lines.push_back("Id=" + song.id);
  return NameValueList(lines);
}

// Whether a second task is one with a waiting first: the queue refuses it then.
TEST(TaskIdentity, ASongIsItsVideoAndFormatWhateverSearchFoundIt) {
  struct Case {
    const char* what;
    Song first;
    Song second;
    bool sameTask;
  };
  const Case cases[] = {
      {"same id, another keyword", {"summer", "x1", "mp3"}, {"waves", "x1", "mp3"}, true},
      {"same id, another title", {"summer", "x1", "mp3"}, {"summer", "x1", "mp3", "One"}, true},
      {"same id, another format", {"summer", "x1", "mp3"}, {"summer", "x1", "aac"}, false},
      {"another id", {"summer", "x1", "mp3"}, {"summer", "x2", "mp3"}, false},
      {"ids differ in case", {"summer", "x1", "mp3"}, {"summer", "X1", "mp3"}, false},
      {"no id, same address", {"summer", "", "mp3"}, {"summer", "", "aac"}, true},
      {"no id, another keyword", {"summer", "", "mp3"}, {"waves", "", "mp3"}, false},
  };
  EventLoop loop;
  NetworkThread network(loop);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IdentityOf(Address(c.first), Parameters(c.first)) ==
                  IdentityOf(Address(c.second), Parameters(c.second)),
              c.sameTask);
    TMultiDownloader md(network);
    // The paths do not exist; the cases rely on the first task being added all the same.
    ASSERT_TRUE(
        md.AddTask(Address(c.first), "/nonexistent/1.mtd", true, 2, "", Parameters(c.first)));
    EXPECT_EQ(
        md.AddTask(Address(c.second), "/nonexistent/2.mtd", true, 2, "", Parameters(c.second)),
        !c.sameTask);
    EXPECT_EQ(md.DownloadList().Count(), c.sameTask ? 1 : 2);
  }
}

}  // namespace
}  // namespace tunevale
