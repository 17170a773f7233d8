#include "search_run.h"

#include <chrono>

#include "util/name_value_index.h"

namespace tunevale {

namespace {

// Only a guard against a site that never answers: the controller ends a failing search by
// itself well before this.
constexpr auto kSearchTimeout = std::chrono::seconds(120);

}  // namespace

SearchOutcome RunSearch(CliSession& session, const std::string& keyword, int page) {
  HiddenBrowserView& browser = session.ResultBrowser();
  const int pages = browser.pagesLoaded;
  session.Controller().StartSearch(keyword, page);
  // Starting shows the loading page; any address after it ends the search.
  const int navigations = browser.navigations;
  const bool ended = session.RunUntil(
      [&] { return browser.pagesLoaded > pages || browser.navigations > navigations; },
      kSearchTimeout);
  if (!ended) return {Status::Error("no result page within 120 seconds"), {}};
  if (browser.pagesLoaded == pages) {
    if (const auto failure = EngineSearch::LoadingFailure(browser.lastAddress)) {
      return {Status::Error(*failure), {}};
    }
    return {Status::Error("the search service shows the page " + browser.lastAddress +
                          " instead of results"),
            {}};
  }
  return {Status::Ok(),
          ReadResultPageEntries(NameValueIndex(session.Engine().Search().ResultList())).entries};
}

std::string EntryNumbersText(const std::vector<ResultEntry>& entries) {
  std::string text;
  for (size_t i = 0; i < entries.size();) {
    size_t last = i;
    while (last + 1 < entries.size() && entries[last + 1].entry == entries[last].entry + 1) ++last;
    if (!text.empty()) text += ", ";
    text += std::to_string(entries[i].entry);
    if (last > i) text += "-" + std::to_string(entries[last].entry);
    i = last + 1;
  }
  return text;
}

}  // namespace tunevale
