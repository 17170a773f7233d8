#pragma once

#include <functional>
#include <string>

#include "app/engine_search.h"
#include "app/engine_wnd.h"
#include "config/settings.h"
#include "forms/begin_download.h"
#include "net/http_get.h"
#include "pages/url_info.h"
#include "util/dispatcher.h"
#include "util/event.h"
#include "views/main_form_views.h"

namespace tunevale {

// The keys the result browser treats on its own; every other key is kOther.
enum class BrowserKey { kF5, kBackspace, kShift, kUp, kDown, kOther };
enum class KeyTransition { kPressed, kReleased };

// What the main window does without being a window: the search panel, the page commands of
// the browsers, the preview stepping. The Qt window forwards its widgets' signals here; the
// command-line program drives it the same way. The views are the main window's, attached to
// the engine from construction to destruction; message boxes take the window's caption for
// as long.
class MainFormController {
 public:
  MainFormController(TfrmEngineWnd& engine, const MainFormViews& views, Dispatcher& dispatcher);
  ~MainFormController();
  MainFormController(const MainFormController&) = delete;
  MainFormController& operator=(const MainFormController&) = delete;

  // The window's life, as far as it is not widgets; the Qt window and the command line call
  // these at the same moments.
  // Creation: the queue's and the converter's limits, the saved list. Asks nothing. Returns
  // whether the download list panel starts shown ("DLVisible").
  bool FormCreate(UnfinishedTasks unfinished = UnfinishedTasks::kAsk);
  // The first show: what creation found to tell and to ask is told and asked now, over the
  // window, while the conversion libraries load in the background.
  void FormShow();
  // Whether the window may close. Without an exit request it never does (it hides); with
  // one, running tasks are confirmed first ("MSGBOX_TerminateDown"); their partial downloads
  // stay for the next start. The question closes by itself once nothing runs any more, and the
  // close goes ahead. Asked again while that question is open, it refuses without a second
  // one. When the window may close, every box still open closes without an answer.
  bool FormCloseQuery(bool exitRequested);
  // The session ends (or SIGTERM): what is open closes without an answer and the next
  // FormCloseQuery allows the close without asking; the list is kept as it stands.
  void SessionEnding();
  // Destruction: saves the list, telling a failure in the plain message box.
  void FormDestroy();

  // The download command: the prepare-download dialog, then the queue.
  BeginDownloadResult BeginDownload(const TUrlInfo& record);
  // The same with another answer to the dialog (a song handed over by tunevale-cli).
  BeginDownloadResult BeginDownload(const TUrlInfo& record, PrepareDownloadView& dialog);
  // Every download command's result, also of those from a page (the list refreshes then).
  Event<const BeginDownloadResult&> OnDownloadBegun;

  void btnSearchNowClick();
  void btnAdvSearchClick();
  // keyword: UTF-8. Shows the loading page and asks the search service.
  void StartSearch(const std::string& keyword, int page);
  void ShowLoading();

  // The before-navigate handler of all three browsers; true cancels the navigation.
  bool wbMainBeforeNavigate2(const std::string& url);
  bool RunPageCommand(const TUrlInfo& record);
  void PlayByIndex(int entry, bool backwards);

  // The preview player's events: ("DOWNLOAD", "CURRENT") queues the song last commanded,
  // ("PLAY", "NEXT" / "PREV" / "PLAYNOW") steps through the result list.
  void PlayerFSCommand(const std::string& command, const std::string& args);
  // A key of the result browser; true when the browser must not see it. Released arrows step
  // through the result list, pressed ones scroll the page; refresh, back and Shift never
  // reach the page.
  bool ResultBrowserWindowProc(BrowserKey key, KeyTransition transition);

  void RequestCategoryList();
  // Whether the category list was ever asked for in this run.
  bool CategoryListRequested() const { return !idCategory_.URL.empty(); }

  const std::string& CurrentKeyword() const { return currentKeyword_; }
  int CurrentPage() const { return currentPage_; }
  int PlayIndex() const { return playIndex_; }
  const TUrlInfo& CurrentUrlInfo() const { return currentUrlInfo_; }

 private:
  void idSearchDoneString(const std::string& answer);
  void idSearchError(const std::string& error);
  void BeginSearchFromPanel(const std::string& keyword);
  bool ConfirmExitOverRunningTasks();

  TfrmEngineWnd& engine_;
  MainFormViews views_;
  MainFormView& view_;
  Dispatcher& dispatcher_;
  THTTPGet idSearch_;
  THTTPGet idCategory_;
  std::string currentKeyword_;
  int currentPage_ = 1;
  int playIndex_ = -1;
  TUrlInfo currentUrlInfo_;
  int searchFailures_ = 0;
  bool exitQuestionOpen_ = false;
  bool sessionEnding_ = false;
  // Tells a delayed retry whether its search is still the one running.
  unsigned searchGeneration_ = 0;
};

}  // namespace tunevale
