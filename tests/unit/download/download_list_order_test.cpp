#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "download/multi_downloader.h"
#include "net/network_thread.h"
#include "util/event_loop.h"

namespace tunevale {
namespace {

// Every way of finding a task gives the place it holds now.
void ExpectLookupsFollowTheOrder(const TDownloadList& list) {
  for (int i = 0; i < list.Count(); ++i) {
    const TDownloadItem& item = *list.Items(i);
    EXPECT_EQ(list.IndexOf(item), i) << item.URL;
    EXPECT_EQ(list.FindById(item.Id()), &item) << item.URL;
    EXPECT_EQ(list.IndexOfURL(item.URL), i) << item.URL;
    EXPECT_EQ(list.TaskOf(IdentityOf(item.URL, item.Comment)), i) << item.URL;
    EXPECT_TRUE(list.FileNameExists(item.FileName)) << item.URL;
    // Ready, so its song holds the place as well as its file (in other letters).
    EXPECT_EQ(list.Conflict(IdentityOf(item.URL, item.Comment), "/elsewhere.mtd"), i) << item.URL;
    std::string upper = item.FileName;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(list.Conflict(IdentityOf("http://127.0.0.1:1/other", {}), upper), i) << item.URL;
    EXPECT_EQ(list.IndexOfFileName(upper), i) << item.URL;
  }
  // None has ended, so the tasks a run looks at are all of them, in the same order.
  const std::vector<const TDownloadItem*> unended(list.UnendedTasks().begin(),
                                                  list.UnendedTasks().end());
  ASSERT_EQ(unended.size(), static_cast<size_t>(list.Count()));
  for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(unended[i], list.Items(i)) << i;
}

std::string Names(const TDownloadList& list) {
  std::string names;
  for (const TDownloadItem* item : list.UnendedTasks()) names += item->URL.back();
  return names;
}

// The list's order buttons: tasks never start here, so nothing goes on the network.
TEST(DownloadListOrder, MoveUpMoveDownAndExchangeAtTheEndsAndInTheMiddle) {
  using List = TDownloadList;
  struct Case {
    const char* what;
    std::function<void(List&)> action;
    std::string order;  // of the tasks a, b, c afterwards
  };
  const Case cases[] = {
      {"up, top", [](List& l) { l.MoveUp(0); }, "abc"},
      {"up, middle", [](List& l) { l.MoveUp(1); }, "bac"},
      {"up, bottom", [](List& l) { l.MoveUp(2); }, "acb"},
      {"up, below the list", [](List& l) { l.MoveUp(3); }, "abc"},
      {"up, no selection", [](List& l) { l.MoveUp(-1); }, "abc"},
      {"down, top", [](List& l) { l.MoveDown(0); }, "bac"},
      {"down, middle", [](List& l) { l.MoveDown(1); }, "acb"},
      {"down, bottom", [](List& l) { l.MoveDown(2); }, "abc"},
      {"down, no selection", [](List& l) { l.MoveDown(-1); }, "abc"},
      {"exchange, both ends", [](List& l) { l.Exchange(0, 2); }, "cba"},
      {"exchange, reversed", [](List& l) { l.Exchange(2, 1); }, "acb"},
      {"exchange, itself", [](List& l) { l.Exchange(1, 1); }, "abc"},
      {"exchange, beyond the end", [](List& l) { l.Exchange(0, 3); }, "abc"},
      {"exchange, before the start", [](List& l) { l.Exchange(-1, 0); }, "abc"},
  };
  EventLoop loop;
  NetworkThread network(loop);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMultiDownloader md(network);
    for (const char* name : {"a", "b", "c"}) {
      ASSERT_TRUE(md.AddTask(std::string("http://127.0.0.1:1/") + name,
                             std::string("/nonexistent/") + name + ".mtd", false, 0, ""));
    }
    int changes = 0;
    const Subscription changed = md.OnListChanged.Subscribe([&] { ++changes; });
    c.action(md.DownloadList());

    std::string order;
    for (int i = 0; i < md.DownloadList().Count(); ++i) {
      order += md.DownloadList().Items(i)->URL.back();
      EXPECT_EQ(md.DownloadList().Items(i)->State(), KReady);
    }
    EXPECT_EQ(order, c.order);
    ExpectLookupsFollowTheOrder(md.DownloadList());
    // The saved list is written again only when the order changed.
    EXPECT_EQ(changes, c.order == "abc" ? 0 : 1);
  }
}

TEST(DownloadListOrder, RemovedTasksLeaveNoTraceInTheLookups) {
  using List = TDownloadList;
  struct Case {
    const char* what;
    std::function<void(List&)> action;
    std::string left;  // of the tasks a .. e afterwards
  };
  const Case cases[] = {
      {"delete the first", [](List& l) { l.Delete(0); }, "bcde"},
      {"delete in the middle", [](List& l) { l.Delete(2); }, "abde"},
      {"delete the last", [](List& l) { l.Delete(4); }, "abcd"},
      {"delete beyond the end", [](List& l) { l.Delete(5); }, "abcde"},
      {"delete rows",
       [](List& l) {
         l.DeleteRows({0, 2, 4, 9});
       },
       "bd"},
      {"move, then delete", [](List& l) { l.Exchange(0, 4), l.Delete(1); }, "ecda"},
      {"clear", [](List& l) { l.Clear(); }, ""},
  };
  EventLoop loop;
  NetworkThread network(loop);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMultiDownloader md(network);
    std::vector<uint64_t> ids;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
      ASSERT_TRUE(md.AddTask(std::string("http://127.0.0.1:1/") + name,
                             std::string("/nonexistent/") + name + ".mtd", false, 0, ""));
      ids.push_back(md.DownloadList().Items(md.DownloadList().Count() - 1)->Id());
    }
    c.action(md.DownloadList());

    const List& list = md.DownloadList();
    std::string left;
    for (int i = 0; i < list.Count(); ++i) left += list.Items(i)->URL.back();
    EXPECT_EQ(left, c.left);
    ExpectLookupsFollowTheOrder(list);
    for (size_t i = 0; i < ids.size(); ++i) {
      const std::string name(1, static_cast<char>('a' + i));
      if (c.left.find(name) != std::string::npos) continue;
      // A removed task's id finds nothing, and its address and file are free again.
      EXPECT_EQ(list.FindById(ids[i]), nullptr) << name;
      EXPECT_EQ(list.IndexOfURL("http://127.0.0.1:1/" + name), -1) << name;
      EXPECT_FALSE(list.FileNameExists("/nonexistent/" + name + ".mtd")) << name;
      EXPECT_EQ(list.Conflict(IdentityOf("http://127.0.0.1:1/" + name, {}),
                              "/nonexistent/" + name + ".mtd"),
                -1)
          << name;
    }
  }
}

// The next task to start is found among those that have not ended, however many have, and
// stays right as tasks move, go and end.
TEST(DownloadListOrder, TheNextReadyTaskPassesOverEndedAndPausedOnes) {
  EventLoop loop;
  NetworkThread network(loop);
  TMultiDownloader md(network);
  TDownloadList& list = md.DownloadList();
  std::vector<SavedTask> saved;
  for (const char* name : {"f", "a", "x", "b", "c"}) {
    SavedTask task;
    task.url = std::string("http://127.0.0.1:1/") + name;
    task.fileName = std::string("/nonexistent/") + name + ".mtd";
    task.state = *name == 'f' ? KFinished : *name == 'x' ? KFailed : KReady;
    task.paused = *name == 'a';
    saved.push_back(task);
  }
  int changes = 0;
  const Subscription changed = md.OnListChanged.Subscribe([&] { ++changes; });
  list.AddSavedTasks(saved);
  EXPECT_EQ(changes, 1);  // a saved list reports once, however long
  EXPECT_EQ(Names(list), "abc");
  EXPECT_EQ(list.NextReadyIndex(), 3);  // b: a is paused

  list.Exchange(0, 4);  // c a x b f
  EXPECT_EQ(Names(list), "cab");
  EXPECT_EQ(list.NextReadyIndex(), 0);
  list.Delete(0);  // a x b f
  EXPECT_EQ(Names(list), "ab");
  EXPECT_EQ(list.NextReadyIndex(), 2);

  list.Items(0)->Resume();
  list.Items(2)->Pause();
  EXPECT_EQ(list.NextReadyIndex(), 0);
  list.Items(0)->Fail("gone");  // a (failed) x b (paused) f
  EXPECT_EQ(Names(list), "b");
  EXPECT_EQ(list.NextReadyIndex(), -1);
  list.ClearFinished();  // a x b
  EXPECT_EQ(Names(list), "b");
  list.Items(2)->Resume();
  EXPECT_EQ(list.NextReadyIndex(), 2);
}

}  // namespace
}  // namespace tunevale
