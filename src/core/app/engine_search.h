#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "net/http_get.h"
#include "pages/rendered_page.h"
#include "util/name_value_list.h"
#include "views/browser_view.h"
#include "views/player_view.h"

namespace tunevale {

// The engine's part of searching and of the pages: the result record `ResultList` and the
// category record `CategoryList`, the fetchers of the video site's pages, and the rendering
// into the browsers. MainFormController attaches the main window's browsers and player for
// its lifetime; without them nothing is shown.
class EngineSearch {
 public:
  // langText looks up a language text (the template names).
  EngineSearch(TSettings& settings, NetworkThread& network,
               std::function<std::string(std::string_view)> langText);

  void AttachViews(BrowserView& wbMain, BrowserView& wbCategory, PlayerView& player);
  void DetachViews();

  // The search service's answer: a page to show (http or https only), a result page to
  // fetch, or the result. Any result page still coming for an earlier answer is dropped.
  void HandleSearchResponse(const std::string& answer);
  // A new search begins: the previous search's result page must not show up over it.
  void AbortResultFetch();
  void idYouTubeDoneString(const std::string& page);

  void ShowCategoryList(const std::string& answer);
  // The "Categories" command; ignored before any category list came.
  void OpenCategoryPage(std::string_view idText, std::string_view pageText);
  void idYoutubeCategoryDoneString(const std::string& page);

  // The preview: the watch page is read, its stream address goes to the player.
  void FetchVideoPage(const std::string& address);
  void idURLDoneString(const std::string& page);
  void SendPlayUrl(const std::string& address);
  // Writes the player's variable "callbackvar".
  void PlayerCommand(const std::string& command);
  void ExecPageScript(const std::string& statement);

  // The loading page in a browser; with a reason, in its failure state, a service's failure
  // said in the language (SayServiceFailure).
  void ShowLoading(BrowserView* browser, std::string_view failure = {});
  // The reason of a failure-state loading page's address; none for any other address.
  static std::optional<std::string> LoadingFailure(std::string_view address);

  const NameValueList& ResultList() const { return resultList_; }
  const std::optional<NameValueList>& CategoryList() const { return categoryList_; }
  int CategoryId() const { return categoryId_; }
  int CategoryPage() const { return categoryPage_; }
  BrowserView* wbMain() const { return wbMain_; }
  BrowserView* wbCategory() const { return wbCategory_; }

 private:
  std::string TemplatePath(std::string_view key) const;
  void Show(BrowserView* browser, const RenderedPage& page);
  void RenderResult();

  TSettings& settings_;
  std::function<std::string(std::string_view)> langText_;
  NameValueList resultList_;
  std::optional<NameValueList> categoryList_;
  int categoryId_ = -1;
  int categoryPage_ = 1;
  THTTPGet idYouTube_;
  THTTPGet idYoutubeCategory_;
  THTTPGet idURL_;
  BrowserView* wbMain_ = nullptr;
  BrowserView* wbCategory_ = nullptr;
  PlayerView* player_ = nullptr;
};

}  // namespace tunevale
