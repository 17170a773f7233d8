#include "util/event.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tunevale {
namespace {

TEST(Event, EveryListenerIsCalledInOrderAndAddingOneReplacesNone) {
  Event<int> progress;
  std::vector<std::string> calls;
  Subscription list =
      progress.Subscribe([&](int v) { calls.push_back("list " + std::to_string(v)); });
  Subscription strip =
      progress.Subscribe([&](int v) { calls.push_back("strip " + std::to_string(v)); });
  progress(7);
  EXPECT_EQ(calls, (std::vector<std::string>{"list 7", "strip 7"}));

  // A reference argument set by one listener is what the next one sees.
  Event<std::string&> redirect;
  Subscription first = redirect.Subscribe([](std::string& url) { url += "/watch"; });
  Subscription second = redirect.Subscribe([](std::string& url) { url += "?v=1"; });
  std::string url = "http://a";
  redirect(url);
  EXPECT_EQ(url, "http://a/watch?v=1");
}

TEST(Event, ListenersLeavingDuringACallbackAreSafe) {
  Event<> changed;
  std::vector<std::string> calls;
  std::optional<Subscription> later;
  Subscription self;
  self = changed.Subscribe([&] {
    calls.push_back("self");
    self.Unsubscribe();  // leaves while it runs
    later.reset();       // and takes another one with it
  });
  later = changed.Subscribe([&] { calls.push_back("later"); });
  Subscription staying = changed.Subscribe([&] { calls.push_back("staying"); });
  changed();
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "staying"}));
  calls.clear();
  changed();
  EXPECT_EQ(calls, std::vector<std::string>{"staying"});
}

TEST(Event, HandleDecidesHowLongAListenerStays) {
  Event<> changed;
  int calls = 0;
  std::vector<Subscription> joined;
  {
    Subscription scoped = changed.Subscribe([&] {
      ++calls;
      // One that joins during a call waits for the next call.
      if (joined.empty()) joined.push_back(changed.Subscribe([&] { calls += 100; }));
    });
    changed();
    EXPECT_EQ(calls, 1);
    Subscription moved = std::move(scoped);
    EXPECT_FALSE(scoped.Active());
    changed();
    EXPECT_EQ(calls, 102);
  }
  changed();
  EXPECT_EQ(calls, 202);
  joined.clear();
  EXPECT_FALSE(changed.HasListeners());

  // A handle that outlives its event leaves quietly.
  auto gone = std::make_unique<Event<>>();
  Subscription orphan = gone->Subscribe([] {});
  gone.reset();
  orphan.Unsubscribe();
  EXPECT_FALSE(orphan.Active());
}

}  // namespace
}  // namespace tunevale
