/*
 * Runs what the main window does without widgets: it connects the window's browsers, player and
 * download list to the engine and turns searches, page commands, player events and keys into
 * engine, search and download calls. The constructor gives the search and category HTTP getters
 * their callbacks and attaches the views; the destructor detaches them again. StartSearch raises a
 * generation counter, so a posted failure or a delayed retry left over from an older search does
 * nothing. Page and player commands update currentUrlInfo_, playIndex_ and currentKeyword_, which
 * later stepping and "DOWNLOAD CURRENT" read. Every download command goes through BeginDownload,
 * which raises OnDownloadBegun. Closing is decided by FormCloseQuery together with
 * exitQuestionOpen_ and sessionEnding_.
 */
#include "forms/main_form_controller.h"

#include "config/key_access.h"
#include "forms/download_preferences.h"
#include "i18n/lang_keys.h"
#include "pages/page_command.h"
#include "pages/play_by_index.h"
#include "search/keyword_history.h"
#include "search/search_request.h"

namespace tunevale {

namespace {

// Shown on the main browser's loading page when the search URL setting is empty and the settings
// hold no site failure text of their own.
constexpr const char* kNoSearchServiceText = "There is no search service: URL.SearchURL is empty";

}  // namespace

MainFormController::MainFormController(TfrmEngineWnd& engine, const MainFormViews& views,
                                       Dispatcher& dispatcher)
    : engine_(engine),
      views_(views),
      view_(views.form),
      dispatcher_(dispatcher),
      idSearch_(engine.Network()),
      idCategory_(engine.Network()) {
  // The callbacks capture this. The getters are members, so they cannot outlive the controller
  // that the callbacks point to.
  idSearch_.OnDoneString = [this](THTTPGet&, const std::string& answer) {
    idSearchDoneString(answer);
  };
  idSearch_.OnError = [this](THTTPGet&, const std::string& error) { idSearchError(error); };
  // Only the category getter turns the cache off; the search getter keeps its default.
  idCategory_.UseCache = false;
  idCategory_.OnDoneString = [this](THTTPGet&, const std::string& answer) {
    engine_.Search().ShowCategoryList(answer);
  };
  idCategory_.OnError = [this](THTTPGet&, const std::string& error) {
    engine_.Search().ShowLoading(engine_.Search().wbCategory(), error);
  };
  engine_.Search().AttachViews(views_.wbMain, views_.wbCategory, views_.player);
  engine_.AttachDownloadListView(views_.downloadList);
  // The caption source captures the views_ member by reference. The destructor replaces it with an
  // empty function before that member is destroyed.
  engine_.SetMainWindow([&form = views_.form] { return form.Caption(); });
}

// Undoes what the constructor attached, so that the engine keeps no caption source, list view or
// browser that points into this controller.
MainFormController::~MainFormController() {
  engine_.SetMainWindow({});
  engine_.DetachDownloadListView();
  engine_.Search().DetachViews();
}

// The task, speed and conversion limits are set before LoadList, so the list loads with them
// already in place. The call shows nothing; FormShow asks what LoadList found.
bool MainFormController::FormCreate(UnfinishedTasks unfinished) {
  TSettings& settings = engine_.Settings();
  engine_.ApplyMaxTasks();
  ApplySpeedLimit(settings, engine_.md().Network());
  engine_.Converter().SetMaxConversions(Read(settings, key::MaxConversions));
  engine_.LoadList(unfinished);
  return Read(settings, key::DLVisible);
}

void MainFormController::FormShow() {
  engine_.Converter().LoadModuleInBackground();
  engine_.AskAboutLoadedList();
}

// Without an exit request the answer is always no. While the exit question is open a second
// request is also refused, without a second box. During a session end, or when no task runs, the
// question is skipped.
bool MainFormController::FormCloseQuery(bool exitRequested) {
  if (!exitRequested || exitQuestionOpen_) return false;
  if (!sessionEnding_ && engine_.md().IsBusy() && !ConfirmExitOverRunningTasks()) return false;
  engine_.dlgMessage().CloseOpenBoxes();
  return true;
}

// The subscription lives in a local, so it listens only while the box is up. If the last download
// ends meanwhile, it closes the box, and the answer comes back as kResultNone.
bool MainFormController::ConfirmExitOverRunningTasks() {
  TMultiDownloader& md = engine_.md();
  exitQuestionOpen_ = true;
  // The question is moot once the last download has ended while it was open.
  const Subscription moot =
      md.OnStateChanged.Subscribe([this, &md](TDownloadList&, int, EDownloadState) {
        if (!md.IsBusy()) engine_.dlgMessage().CloseOpenBoxes();
      });
  const int answer =
      engine_.ShowMessageBox(langkey::MSGBOX_TerminateDown, {}, 0, MessageKind::kConfirmation,
                             MessageButtons::kOkCancel, kResultOk);
  // The flag is cleared before either return, so a later close request can ask again.
  exitQuestionOpen_ = false;
  // The running downloads' partial files stay: the next start continues them.
  if (answer == kResultOk) return true;
  // kResultNone means the box was closed without an answer. That counts as yes only if the session
  // is ending (SessionEnding closed it) or no task runs any more (the subscription closed it);
  // otherwise the close is refused.
  return answer == kResultNone && (sessionEnding_ || !md.IsBusy());
}

void MainFormController::SessionEnding() {
  // The flag is set before the boxes close, so a ConfirmExitOverRunningTasks waiting on its box
  // reads kResultNone together with sessionEnding_ already true.
  sessionEnding_ = true;
  engine_.dlgMessage().CloseOpenBoxes();
}

void MainFormController::FormDestroy() { engine_.SaveListAtExit(); }

BeginDownloadResult MainFormController::BeginDownload(const TUrlInfo& record) {
  return BeginDownload(record, views_.prepareDownload);
}

BeginDownloadResult MainFormController::BeginDownload(const TUrlInfo& record,
                                                      PrepareDownloadView& dialog) {
  // The qualified name reaches the free function; unqualified lookup inside the class would find
  // these member overloads.
  BeginDownloadResult result =
      tunevale::BeginDownload(record, dialog, views_.folderPicker, engine_.Settings(),
                              engine_.dlgMessage(), engine_.md(), engine_.BuildQueryParams());
  // Raised with every result, whatever the outcome, before the caller gets it.
  OnDownloadBegun(result);
  return result;
}

void MainFormController::btnSearchNowClick() {
  std::string text = view_.KeywordText();
  // The placeholder text the keyword box shows when empty counts as no keyword.
  if (text.empty() || text == engine_.GetLangText(langkey::BLANKKEYWORD_TEXT)) {
    engine_.ShowMessageBox(langkey::ERRORMSG_1014, {}, 0, MessageKind::kError, MessageButtons::kOk,
                           kResultNone);
    return;
  }
  // The box shows the keyword without the advanced-search prefix, and the search uses it that way
  // too.
  text = RemoveAdvancedSearchPrefix(text);
  view_.SetKeywordText(text);
  BeginSearchFromPanel(text);
}

void MainFormController::btnAdvSearchClick() {
  const AdvancedSearchFields fields = view_.AdvancedFields();
  if (IsAdvancedSearchEmpty(fields)) {
    engine_.ShowMessageBox(langkey::ERRORMSG_1015, {}, 0, MessageKind::kInformation,
                           MessageButtons::kOk, kResultNone);
    return;
  }
  const std::string keyword = ComposeAdvancedKeyword(fields);
  // The box shows the prefix, while the search is given the bare keyword; a later Search Now click
  // strips the prefix again.
  view_.SetKeywordText(std::string(kAdvancedSearchPrefix) + keyword);
  BeginSearchFromPanel(keyword);
}

// A panel search always starts at page 1 with nothing played, so a later player "NEXT" begins at
// the first result.
void MainFormController::BeginSearchFromPanel(const std::string& keyword) {
  currentKeyword_ = keyword;
  currentPage_ = 1;
  playIndex_ = -1;
  // A settings write that fails is kept in memory and goes out with the next one.
  AddKeywordHistory(engine_.Settings(), currentKeyword_);
  view_.SetKeywordItems(FillKeywordList(engine_.Settings()));
  StartSearch(currentKeyword_, currentPage_);
  view_.SetActivePage(MainPage::kResult);
}

void MainFormController::ShowLoading() { engine_.Search().ShowLoading(engine_.Search().wbMain()); }

void MainFormController::StartSearch(const std::string& keyword, int page) {
  ShowLoading();
  // The running request and the result fetch are stopped before the generation changes. The
  // failure count restarts, so each new search gets the full number of retries.
  idSearch_.Abort();
  engine_.Search().AbortResultFetch();
  ++searchGeneration_;
  searchFailures_ = 0;
  const std::string searchUrl = Read(engine_.Settings(), key::URLSearchURL);
  if (searchUrl.empty()) {
    // Nothing to ask: the search fails as a request would, with the reason there is no service.
    dispatcher_.Post([this, generation = searchGeneration_] {
      if (generation != searchGeneration_) return;
      const std::string& failure = engine_.Settings().SiteFailure();
      engine_.Search().ShowLoading(engine_.Search().wbMain(),
                                   failure.empty() ? kNoSearchServiceText : failure);
    });
    return;
  }
  // The URL stays on the getter, so a retry from idSearchError repeats the same request by calling
  // Start alone.
  idSearch_.URL = BuildSearchUrl(searchUrl, keyword, page, engine_.BuildQueryParams());
  idSearch_.Start();
}

void MainFormController::idSearchDoneString(const std::string& answer) {
  searchFailures_ = 0;
  engine_.Search().HandleSearchResponse(answer);
}

void MainFormController::idSearchError(const std::string& error) {
  // The same request again after a growing pause, a few times; then the search has failed.
  const auto delay = SearchRetryDelay(++searchFailures_);
  if (!delay) {
    engine_.Search().ShowLoading(engine_.Search().wbMain(), error);
    return;
  }
  dispatcher_.PostAfter(*delay, [this, generation = searchGeneration_] {
    // The retry is dropped if a newer search has replaced this one, and it is skipped while the
    // getter is already running.
    if (generation == searchGeneration_ && !idSearch_.Busy()) idSearch_.Start();
  });
}

bool MainFormController::wbMainBeforeNavigate2(const std::string& url) {
  // The URL is parsed with currentKeyword_ available. Any URL that is not a command (false) loads
  // normally; every command cancels the navigation, except a run command whose record
  // RunPageCommand rejects.
  const PageCommand command = ParsePageCommand(url, currentKeyword_);
  switch (command.kind) {
    case PageCommandKind::kNotACommand: return false;
    case PageCommandKind::kOpenCategoryPage:
      engine_.Search().OpenCategoryPage(command.categoryId, command.categoryPage);
      return true;
    case PageCommandKind::kReloadCategoryList:
      engine_.Search().ShowLoading(engine_.Search().wbCategory());
      RequestCategoryList();
      return true;
    case PageCommandKind::kRunCommand:
      // The index and keyword a command carries are stored before the record runs, so the record's
      // action already sees them.
      if (command.playIndex) playIndex_ = *command.playIndex;
      if (command.currentKeyword) currentKeyword_ = *command.currentKeyword;
      return RunPageCommand(command.record);
  }
  return false;
}

bool MainFormController::RunPageCommand(const TUrlInfo& record) {
  // The record becomes the current one before the switch, even when its action is unknown and
  // false is returned.
  currentUrlInfo_ = record;
  EngineSearch& search = engine_.Search();
  switch (record.Action) {
    case kActionPlay:
      // The player is stopped, shown the title and told to wait; then the video page is fetched.
      // For example, Id "abc" gives URLVideoSite + "/watch?v=abc". Finally the page script marks
      // the entry with PId.
      search.PlayerCommand("Stop,");
      search.PlayerCommand("Title," + record.Title);
      search.PlayerCommand("Wait,");
      search.FetchVideoPage(Read(engine_.Settings(), key::URLVideoSite) + "/watch?v=" + record.Id);
      search.ExecPageScript(ShowIconScript(record.PId));
      return true;
    case kActionDownload:
      // OnDownloadBegun tells the listeners; the page has nothing more to do with it.
      static_cast<void>(BeginDownload(record));
      return true;
    // A page flip keeps the current keyword and asks only for the record's page.
    case kActionFlipPage: StartSearch(currentKeyword_, record.Page); return true;
    case kActionSearch:
      view_.SetKeywordText(currentKeyword_);
      StartSearch(currentKeyword_, 0);
      view_.SetActivePage(MainPage::kResult);
      return true;
    default: return false;
  }
}

void MainFormController::PlayByIndex(int entry, bool backwards) {
  // PlayByIndexRecord chooses the record to play; when it finds none, nothing changes. playIndex_
  // takes the record's PId rather than entry, so later steps continue from the record actually
  // played.
  const auto record =
      PlayByIndexRecord(engine_.Search().ResultList(), entry, backwards, currentUrlInfo_);
  if (!record) return;
  playIndex_ = record->PId;
  RunPageCommand(*record);
}

void MainFormController::PlayerFSCommand(const std::string& command, const std::string& args) {
  // After a download request the PLAY check below returns at once, because the command is not
  // "PLAY".
  if (command == "DOWNLOAD" && args == "CURRENT") {
    // OnDownloadBegun tells the listeners; the player has nothing more to do with it.
    if (!currentUrlInfo_.Id.empty()) static_cast<void>(BeginDownload(currentUrlInfo_));
  }
  if (command != "PLAY") return;
  const bool haveResults = engine_.Search().ResultList().Count() > 0;
  // With nothing played yet, NEXT and PLAYNOW start at entry 0, but only if there are results.
  // PREV needs an index above 0, so it never goes below the first entry.
  if (args == "NEXT") {
    if (playIndex_ >= 0) {
      PlayByIndex(playIndex_ + 1, false);
    } else if (haveResults) {
      PlayByIndex(0, false);
    }
  } else if (args == "PREV") {
    if (playIndex_ > 0) PlayByIndex(playIndex_ - 1, true);
  } else if (args == "PLAYNOW") {
    if (playIndex_ < 0 && haveResults) PlayByIndex(0, false);
  }
}

bool MainFormController::ResultBrowserWindowProc(BrowserKey key, KeyTransition transition) {
  // F5, Backspace and Shift are held back when pressed and when released. A pressed arrow returns
  // false, so the browser scrolls. Only a released arrow steps through the results.
  const bool released = transition == KeyTransition::kReleased;
  switch (key) {
    case BrowserKey::kF5:
    case BrowserKey::kBackspace:
    case BrowserKey::kShift: return true;
    case BrowserKey::kDown:
      if (!released) return false;
      if (playIndex_ >= 0) PlayByIndex(playIndex_ + 1, false);
      return true;
    case BrowserKey::kUp:
      if (!released) return false;
      if (playIndex_ > 0) PlayByIndex(playIndex_ - 1, true);
      return true;
    case BrowserKey::kOther: return false;
  }
  return false;
}

void MainFormController::RequestCategoryList() {
  // The URL is set before Start, and CategoryListRequested reads it from then on. The loading page
  // is shown before the request goes out.
  idCategory_.URL = engine_.GetWebUrl(weblink::Categories, true);
  engine_.Search().ShowLoading(engine_.Search().wbCategory());
  idCategory_.Start();
}

}  // namespace tunevale
