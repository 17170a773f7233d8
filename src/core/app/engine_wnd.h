#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <memory>
#include <optional>
#include <set>

#include "app/engine_search.h"
#include "app/update_check.h"
#include "config/settings.h"
#include "download/multi_downloader.h"
#include "download/saved_queue.h"
#include "i18n/message_boxes.h"
#include "i18n/multi_lang.h"
#include "i18n/query_params.h"
#include "net/network_thread.h"
#include "pipeline/conversion_controller.h"
#include "pipeline/converter.h"
#include "pipeline/download_events.h"
#include "util/dispatcher.h"
#include "util/event.h"
#include "util/name_value_list.h"
#include "views/message_box_view.h"

namespace tunevale {

// What happens to the unfinished tasks of the saved list at the start.
enum class UnfinishedTasks {
  kAsk,       // the question "MSGBOX_ContinueLastTask" (or its remembered answer) decides
  kContinue,  // they go on
};

// The engine: the program's hidden controller, created before the main window and destroyed
// after it. It owns what every window shares (the language data and skin texts, the network
// thread, the download queue `md`, the update check) and carries the operations the windows
// call.
class TfrmEngineWnd : private LanguageTarget, private ConversionQueuePort {
 public:
  // Creation: decides the settings scope (telling the user through the view when the
  // all-users folder cannot be written), opens Setting.dat there, then sets the start
  // language: the constant Language.Force, else the setting Language.
  TfrmEngineWnd(TSettings& settings, MessageBoxView& messageBoxView, Dispatcher& dispatcher);
  ~TfrmEngineWnd();
  TfrmEngineWnd(const TfrmEngineWnd&) = delete;
  TfrmEngineWnd& operator=(const TfrmEngineWnd&) = delete;

  bool AllUsersMode() const { return allUsersMode_; }

  // The language component of all windows (`smLanguage`).
  MultiLang& Language() { return smLanguage_; }
  // The skin's own texts (`spResourceStrData`), taken from each language's "skinres".
  const NameValueList& SkinTexts() const { return spResourceStrData_; }

  const std::string& CurrentLanguage() const { return currentLanguage_; }
  std::string GetLangText(std::string_view key) const;
  void GetLangStrings(std::string_view section, NameValueList& list) const;
  // Loads langs/NAME.lan when there is one (every open window takes its texts) and stores
  // the name as the chosen language in any case. Until a file is loaded the texts are the
  // built-in English ones.
  void SetLanguage(const std::string& name);
  int GetLanguageList(std::vector<std::string>& names, std::vector<std::string>& captions) const;

  // The main window announces itself (its caption) and withdraws with an empty function;
  // message boxes are shown only while it exists.
  void SetMainWindow(std::function<std::string()> mainWindowCaption);
  int ShowMessageBox(std::string_view key, const std::vector<std::string>& args, int showAgainId,
                     MessageKind kind, MessageButtons buttons, int defaultResult);
  void ShowErrorMessage(int code, std::string_view argument);

  TSettings& Settings() { return settings_; }
  NetworkThread& Network() { return network_; }
  // Searching and the pages in the browsers.
  EngineSearch& Search() { return search_; }
  TMultiDownloader& md() { return md_; }
  // The queue's limit from the setting MaxTasks; a value below 1 gives its default.
  void ApplyMaxTasks();
  TCCAVConverter& Converter() { return CCAVC_; }
  // Empties the temporary download folder of the program's own files, except the downloads
  // of the queue's tasks that are on their way: a partial one is continued, a whole one
  // converted.
  void ClearTempDir() const;
  // The main window's download list; MainFormController attaches it for its lifetime.
  void AttachDownloadListView(DownloadListView& view) { events_.AttachView(view); }
  void DetachDownloadListView() { events_.DetachView(); }
  // Told of every conversion that ended, converted with its tag or not.
  Event<const ConversionReport&> OnConversionEnded;
  // Conversions handed to the converter that have not ended yet.
  int ConversionsPending() const { return conversionsPending_; }
  MessageBoxes& dlgMessage() { return dlgMessage_; }
  // Loads the saved download list; its unfinished tasks are held until it is decided whether
  // they go on: with kContinue at once (the caller's command is the answer), else by the
  // remembered answer to "MSGBOX_ContinueLastTask", or by the question that AskAboutLoadedList
  // asks.
  // Going on, a task whose download is there whole is converted again from it, any other
  // starts over; the answer Cancel removes what the saved list brought; no answer keeps it.
  // The temporary folder keeps only what a loaded task needs, and partial files that a killed
  // conversion left beside their save paths are removed. From then on every change is saved
  // within a second, and a save that fails is told once and tried again. A list that cannot be read
  // is never saved over: it is kept aside as downloadlist.sav.unreadable, and the user is told
  // where (by AskAboutLoadedList).
  void LoadList(UnfinishedTasks unfinished = UnfinishedTasks::kAsk);
  // Whether the unfinished tasks of the saved list still wait for the user's answer.
  bool ContinueQuestionPending() const { return continueQuestionPending_; }
  // Writes the list now; at exit.
  Status SaveList();
  // Where the download list is kept: the settings folder of the chosen scope; before a scope
  // is chosen, the folder this engine's creation would choose.
  static std::string SavedListPath(const TSettings& settings);

  // What loading the list found to tell (an unreadable list) and to ask (whether the
  // unfinished tasks go on), told and asked now; the main window calls it once it is shown.
  void AskAboutLoadedList();
  // Writes the list at exit; a failed save is told in the plain message box, since the main
  // window is gone by then.
  void SaveListAtExit();

  std::string BuildQueryParams() const;
  std::string GetWebUrl(std::string_view name, bool withParams) const;
  bool OpenWebLink(std::string_view name, int position) const;
  void CheckForUpdate(bool manual) { update_.CheckForUpdate(manual); }
  void AutoCheckForUpdate() { update_.AutoCheckForUpdate(); }
  const UpdateCheck& Update() const { return update_; }
  // The log-on start entry, named by the current language's application name.
  Status SetAutoRun(bool enabled) const;

 private:
  void FormCreate();
  bool DecideSettingsScope();
  void SetAllUsersMode(bool allUsers);
  void ApplyLanguage() override;
  std::optional<SongTags> TagsOf(uint64_t taskId) override;
  void ConversionEnded(const ConversionReport& report) override;
  void ConversionStarted(uint64_t taskId) override;
  void ConversionProgress(uint64_t taskId, int percent) override;
  // A task leaves the queue: its conversion ends unfinished, and its download goes.
  void TaskRemoved(const TDownloadItem& task);
  void Schedule() override { md_.Schedule(); }
  void StartConversion(const ConversionJob& job);
  void AskContinueLastTask();
  void AnswerContinueQuestion(int answer);
  void smLanguageChangeLanguage();

  TSettings& settings_;
  MessageBoxView& messageBoxView_;
  MultiLang smLanguage_;
  NameValueList spResourceStrData_;
  MessageBoxes dlgMessage_;
  std::string currentLanguage_;
  bool allUsersMode_ = false;
  const SystemIdentity system_;
  // Everything that makes requests lives shorter than the network thread.
  NetworkThread network_;
  TMultiDownloader md_;
  Dispatcher& dispatcher_;
  std::unique_ptr<SavedQueue> savedQueue_;
  UpdateCheck update_;
  int conversionsPending_ = 0;
  bool continueQuestionPending_ = false;
  std::set<uint64_t> savedTaskIds_;
  std::optional<std::string> unreadableListNotice_;
  EngineSearch search_;
  TCCAVConverter CCAVC_;
  ConversionController conversion_;
  DownloadEvents events_;
  Subscription taskRemoved_;
};

// The running program's engine, set once its creation has finished; tests build their own.
void SetEngineWnd(TfrmEngineWnd* engine);
TfrmEngineWnd* EngineWnd();

}  // namespace tunevale
