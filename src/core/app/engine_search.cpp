/*
 * Drives searching and page display. HandleSearchResponse parses the service's answer into
 * resultList_ and then does one of three things: it navigates the main browser, fetches a result
 * page through idYouTube_ and scrapes it, or renders at once. Category lists and keyword pages
 * follow the same path through categoryList_ and idYoutubeCategory_ into the category browser. The
 * preview fetches a watch page through idURL_ and sends its stream address to the player. Failures
 * end in the loading page's failure state, with the reason carried in the address after
 * "#failed="; LoadingFailure reads it back. After DetachViews, nothing is shown.
 */
#include "app/engine_search.h"

#include <cassert>

#include "download/video_page.h"
#include "i18n/lang_keys.h"
#include "i18n/service_failure.h"
#include "pages/category_pages.h"
#include "pages/result_page.h"
#include "search/category_keywords.h"
#include "search/category_page_request.h"
#include "search/result_scraping.h"
#include "search/search_request.h"
#include "util/text.h"
#include "util/url.h"

namespace tunevale {

namespace {

constexpr std::string_view kLoadingPage = "res/loading.html";
constexpr std::string_view kFailureMark = "#failed=";
// Enough of a refused address to recognise it in the failure notice.
constexpr size_t kShownAddressLength = 200;

}  // namespace

EngineSearch::EngineSearch(TSettings& settings, NetworkThread& network,
                           std::function<std::string(std::string_view)> langText)
    : settings_(settings),
      langText_(std::move(langText)),
      idYouTube_(network),
      idYoutubeCategory_(network),
      idURL_(network) {
  // The fetchers' callbacks capture this, so their results come back into this object.
  idYouTube_.OnDoneString = [this](THTTPGet&, const std::string& page) {
    idYouTubeDoneString(page);
  };
  // A result page that cannot be fetched would leave the loading page turning for ever.
  idYouTube_.OnError = [this](THTTPGet&, const std::string& error) { ShowLoading(wbMain_, error); };
  idYoutubeCategory_.OnDoneString = [this](THTTPGet&, const std::string& page) {
    idYoutubeCategoryDoneString(page);
  };
  idYoutubeCategory_.OnError = [this](THTTPGet&, const std::string& error) {
    ShowLoading(wbCategory_, error);
  };
  idURL_.OnDoneString = [this](THTTPGet&, const std::string& page) { idURLDoneString(page); };
}

void EngineSearch::AttachViews(BrowserView& wbMain, BrowserView& wbCategory, PlayerView& player) {
  // The assert fires on a second attach without a DetachViews in between, in builds where asserts
  // are on.
  assert(!wbMain_ && "one main window at a time");
  wbMain_ = &wbMain;
  wbCategory_ = &wbCategory;
  player_ = &player;
}

void EngineSearch::DetachViews() {
  wbMain_ = nullptr;
  wbCategory_ = nullptr;
  player_ = nullptr;
}

std::string EngineSearch::TemplatePath(std::string_view key) const {
  // A template path is the program folder followed by the language text for the key.
  return settings_.ProgramDir() + langText_(key);
}

void EngineSearch::ShowLoading(BrowserView* browser, std::string_view failure) {
  // Without an attached browser, nothing is shown.
  if (!browser) return;
  std::string address = "file://" + settings_.ProgramDir() + std::string(kLoadingPage);
  if (!failure.empty()) {
    // The reason is first put in the user's language, then form-encoded with uppercase hex so it
    // survives in the address (for example, "/" becomes "%2F").
    address += std::string(kFailureMark) +
               FormUrlEncode(SayServiceFailure(failure, langText_), HexDigits::kUpper);
  }
  browser->Navigate(address);
}

std::optional<std::string> EngineSearch::LoadingFailure(std::string_view address) {
  const size_t mark = address.find(std::string(kLoadingPage) + std::string(kFailureMark));
  if (!StartsWithText(address, "file://") || mark == std::string_view::npos) return std::nullopt;
  const std::string_view reason = address.substr(mark + kLoadingPage.size() + kFailureMark.size());
  // A reason that cannot be decoded is returned as it stands.
  return FormUrlDecode(reason).value_or(std::string(reason));
}

void EngineSearch::Show(BrowserView* browser, const RenderedPage& page) {
  if (!browser) return;
  // A successful render loads its HTML; a failed one shows the loading page with the render's
  // error.
  if (page.status) {
    browser->LoadHtml(page.html);
  } else {
    ShowLoading(browser, page.status.error);
  }
}

void EngineSearch::AbortResultFetch() { idYouTube_.Abort(); }

void EngineSearch::HandleSearchResponse(const std::string& answer) {
  // The latest search wins: a result page still coming for an earlier one is dropped.
  AbortResultFetch();
  // The record is replaced first. A result page fetched afterwards is scraped into this same
  // record.
  resultList_ = NameValueList(SplitLines(answer));
  const SearchAnswerStep step = NextSearchStep(resultList_);
  switch (step.kind) {
    case SearchAnswerKind::kShowPage:
      // The address comes from another machine: a web page, never a local file or a script.
      if (!IsWebAddress(step.address)) {
        // At most the first 200 characters of the refused address appear in the notice.
        ShowLoading(wbMain_, "The search service sent an address that is no web page: " +
                                 step.address.substr(0, kShownAddressLength));
      } else if (wbMain_) {
        wbMain_->Navigate(step.address);
      }
      return;
    case SearchAnswerKind::kFetchResultPage:
      // The address must be set before Start.
      idYouTube_.URL = step.address;
      idYouTube_.Start();
      return;
    case SearchAnswerKind::kRenderAnswer:
      // An answer to render that is not a result answer shows the no-result message instead.
      if (!IsResultAnswer(resultList_)) {
        ShowLoading(wbMain_, langText_(langkey::MSG_NO_RESULT_ANSWER));
        return;
      }
      RenderResult();
      return;
  }
}

void EngineSearch::idYouTubeDoneString(const std::string& page) {
  // The patterns are read from the record and the settings, and the scraped results are added to
  // that same record.
  const Status scraped =
      ScrapeResultPage(page, ReadResultPatterns(resultList_, settings_), resultList_);
  if (!scraped) {
    ShowLoading(wbMain_, scraped.error);
    return;
  }
  RenderResult();
}

void EngineSearch::RenderResult() {
  Show(wbMain_,
       GetHtmlResult(resultList_, TemplatePath(langkey::ResultFileTpl), settings_.ProgramDir()));
}

void EngineSearch::ShowCategoryList(const std::string& answer) {
  // From now on, OpenCategoryPage can work.
  categoryList_ = NameValueList(SplitLines(answer));
  Show(wbCategory_, GetCategoryResultHtml(*categoryList_, TemplatePath(langkey::CategoryFileTpl),
                                          settings_.ProgramDir()));
}

void EngineSearch::OpenCategoryPage(std::string_view idText, std::string_view pageText) {
  if (!categoryList_) return;
  const auto request = MakeCategoryPageRequest(*categoryList_, idText, pageText);
  // An invalid id or page text changes nothing and fetches nothing.
  if (!request) return;
  ShowLoading(wbCategory_);
  // The id and page are remembered so that the keyword page rendered on completion is labelled
  // with them.
  categoryId_ = request->categoryId;
  categoryPage_ = request->categoryPage;
  idYoutubeCategory_.URL = request->address;
  idYoutubeCategory_.Start();
}

void EngineSearch::idYoutubeCategoryDoneString(const std::string& page) {
  // Without a category list, a late answer is dropped.
  if (!categoryList_) return;
  if (const Status scraped = ScrapeCategoryKeywords(page, *categoryList_); !scraped) {
    ShowLoading(wbCategory_, scraped.error);
    return;
  }
  Show(wbCategory_, GetKeywordResultHtml(*categoryList_, categoryId_, categoryPage_,
                                         TemplatePath(langkey::KeywordListFileTpl)));
}

void EngineSearch::FetchVideoPage(const std::string& address) {
  idURL_.URL = address;
  idURL_.Start();
}

void EngineSearch::idURLDoneString(const std::string& page) {
  // The stream address is taken from the page together with the address it was fetched from.
  SendPlayUrl(PreviewStreamAddress(page, idURL_.URL));
}

// The player receives "Play," followed by the address.
void EngineSearch::SendPlayUrl(const std::string& address) { PlayerCommand("Play," + address); }

void EngineSearch::PlayerCommand(const std::string& command) {
  if (player_) player_->SetCallbackVar(command);
}

void EngineSearch::ExecPageScript(const std::string& statement) {
  if (wbMain_) wbMain_->ExecScript(statement);
}

}  // namespace tunevale
