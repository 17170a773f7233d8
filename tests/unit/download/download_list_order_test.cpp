#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "download/multi_downloader.h"
#include "net/network_thread.h"
#include "util/event_loop.h"

namespace tunevale {
namespace {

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
    // The saved list is written again only when the order changed.
    EXPECT_EQ(changes, c.order == "abc" ? 0 : 1);
  }
}

}  // namespace
}  // namespace tunevale
