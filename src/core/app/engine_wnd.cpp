#include "app/engine_wnd.h"

#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "app/app_name.h"
#include "config/key_access.h"
#include "download/saved_list.h"
#include "download/task_params.h"
#include "i18n/builtin_texts.h"
#include "i18n/english_language.h"
#include "i18n/lang_keys.h"
#include "i18n/language_files.h"
#include "i18n/skin_texts.h"
#include "i18n/web_links.h"
#include "pipeline/partial_outputs.h"
#include "pipeline/task_paths.h"
#include "pipeline/temp_folder.h"
#include "platform/autostart.h"
#include "platform/folder_access.h"
#include "platform/program_files.h"
#include "util/files.h"
#include "util/text.h"

namespace tunevale {

namespace {

// The box about the all-users folder comes before any language file can be read (the chosen
// language is stored in the very Setting.dat whose folder is being decided), so its texts
// are fixed English ones.
constexpr std::string_view kHaveToCurrentUserText =
    "Tunevale cannot write to the settings folder shared by all users of this computer (%1).\n"
    "Your settings are kept in your own folder (%2) from now on; nothing else changes.";

constexpr std::string_view kCommonFolderOpenText =
    "The settings folder shared by all users of this computer (%1) can be changed by other "
    "users, so Tunevale does not use it.\n"
    "Your settings are kept in your own folder (%2) from now on; nothing else changes.";

constexpr std::string_view kSettingsUnreadableText =
    "Tunevale could not read its settings file; it was kept as %1 and the settings start from "
    "their defaults.";

constexpr std::string_view kListNotSavedText =
    "The download list could not be saved to %1 (%2).\n"
    "The downloads of this session will not be offered again at the next start.";

// One line, so that the command line tells it on one line of standard error.
constexpr std::string_view kSettingsNotSavedText =
    "Tunevale could not save its settings (%1); changes are kept while it runs and saved as "
    "soon as that works again.";

constexpr char kSavedListName[] = "downloadlist.sav";

// The all-users folder is used when it is recorded as the choice (an absent record reads as
// that choice), it can be written, and nobody else can put a settings file or a download list
// there (its list names the files its tasks write).
bool AllUsersScopeUsable(const TSettings& settings) {
  return settings.GetAllUsersFlag() && settings.CanWriteCommonConfigDir() &&
         IsFolderOwnedSafely(settings.CommonConfigDir());
}

TfrmEngineWnd* theEngine = nullptr;

}  // namespace

TfrmEngineWnd::TfrmEngineWnd(TSettings& settings, MessageBoxView& messageBoxView,
                             Dispatcher& dispatcher)
    : settings_(settings),
      messageBoxView_(messageBoxView),
      smLanguage_(BuiltInEnglish(), LangData()),
      spResourceStrData_(BuiltInSkinTexts()),
      dlgMessage_(settings, smLanguage_, spResourceStrData_, messageBoxView),
      system_(CurrentSystemIdentity(settings)),
      network_(dispatcher),
      md_(network_),
      dispatcher_(dispatcher),
      update_(settings, network_, dlgMessage_, [this] { return BuildQueryParams(); }),
      search_(settings, network_, [this](std::string_view key) { return GetLangText(key); }),
      CCAVC_(dispatcher),
      conversion_(CCAVC_, settings, *this, network_),
      events_(
          md_, [this](const ConversionJob& job) { StartConversion(job); },
          [this](std::string_view key) { return GetLangText(key); }) {
  smLanguage_.AddTarget(*this);
  events_.TempDir = [this] { return GetTempDir(settings_); };
  taskRemoved_ =
      md_.OnTaskRemoved.Subscribe([this](const TDownloadItem& task) { TaskRemoved(task); });
  settings_.SetFlushFailureHandler([this](const std::string& error) {
    messageBoxView_.ShowPlainMessage(GetLangText(langkey::strAppName),
                                     FormatPlaceholders(kSettingsNotSavedText, {error}));
  });
  FormCreate();
}

TfrmEngineWnd::~TfrmEngineWnd() {
  settings_.SetFlushFailureHandler(nullptr);
  smLanguage_.RemoveTarget(*this);
}

void TfrmEngineWnd::FormCreate() {
  SetAllUsersMode(DecideSettingsScope());
  if (const std::string& aside = settings_.SetAsideSettingsFile(); !aside.empty()) {
    messageBoxView_.ShowPlainMessage(std::string(kAppName),
                                     FormatPlaceholders(kSettingsUnreadableText, {aside}));
  }
  RemoveStrayWriteFiles(SavedListPath(settings_));
  const int maxStreamMiB = Read(settings_, key::MaxStreamMiB);
  md_.DownloadList().MaxStreamBytes =
      static_cast<uint64_t>(maxStreamMiB >= 1 ? maxStreamMiB : key::MaxStreamMiB.fallback) << 20;
  const std::string forced = Read(settings_, key::LanguageForce);
  SetLanguage(forced.empty() ? Read(settings_, key::Language) : forced);
}

bool TfrmEngineWnd::DecideSettingsScope() {
  if (AllUsersScopeUsable(settings_)) {
    // Unrecorded, the next start comes to the same choice.
    if (!settings_.HasAllUsersFlag()) static_cast<void>(settings_.SetAllUsersFlag(true));
    return true;
  }
  if (settings_.HasAllUsersFlag() && !settings_.GetAllUsersFlag()) return false;
  // A machine-wide folder that does not exist and cannot be made is the usual case for an
  // ordinary user and means nothing to them; one that is there but closed to them is news.
  if (const std::string common = settings_.CommonConfigDir(); DirectoryExists(common)) {
    const bool writable = CanAccessFolder(FolderAccess::kWrite, common);
    messageBoxView_.ShowPlainMessage(
        std::string(kAppName),
        FormatPlaceholders(writable ? kCommonFolderOpenText : kHaveToCurrentUserText,
                           {common, settings_.UserConfigDir()}));
  }
  // The per-user folder holds for this run even when UserFlag.ini could not be written.
  static_cast<void>(settings_.SetAllUsersFlag(false));
  return false;
}

void TfrmEngineWnd::SetAllUsersMode(bool allUsers) {
  allUsersMode_ = allUsers;
  // Without a Setting.dat the settings live in memory until a write succeeds.
  static_cast<void>(settings_.SelectSettingsScope(allUsers));
}

std::string TfrmEngineWnd::GetLangText(std::string_view key) const {
  return smLanguage_.GetLangText(key);
}

void TfrmEngineWnd::GetLangStrings(std::string_view section, NameValueList& list) const {
  smLanguage_.GetLangStrings(section, list);
}

void TfrmEngineWnd::SetLanguage(const std::string& name) {
  currentLanguage_ = name;
  if (const auto path = LanguageFilePath(settings_.ProgramDir(), name); path && FileExists(*path)) {
    if (auto data = LangData::LoadFromFile(*path)) smLanguage_.Load(std::move(*data));
  }
  // A settings write that fails is kept in memory and goes out with the next one.
  static_cast<void>(Write(settings_, key::Language, name));
}

int TfrmEngineWnd::GetLanguageList(std::vector<std::string>& names,
                                   std::vector<std::string>& captions) const {
  return tunevale::GetLanguageList(settings_.ProgramDir(), names, captions);
}

void TfrmEngineWnd::SetMainWindow(std::function<std::string()> mainWindowCaption) {
  dlgMessage_.SetMainWindow(std::move(mainWindowCaption));
}

int TfrmEngineWnd::ShowMessageBox(std::string_view key, const std::vector<std::string>& args,
                                  int showAgainId, MessageKind kind, MessageButtons buttons,
                                  int defaultResult) {
  return dlgMessage_.ShowMessageBox(key, args, showAgainId, kind, buttons, defaultResult);
}

void TfrmEngineWnd::ShowErrorMessage(int code, std::string_view argument) {
  dlgMessage_.ShowErrorMessage(code, argument);
}

void TfrmEngineWnd::ApplyMaxTasks() {
  // A stored 0 or less would leave every task waiting for ever.
  const int stored = Read(settings_, key::MaxTasks);
  md_.SetMaxTasks(stored >= 1 ? stored : key::MaxTasks.fallback);
}

void TfrmEngineWnd::ClearTempDir() const {
  std::set<std::string> needed;
  const TDownloadList& list = md_.DownloadList();
  for (const TDownloadItem* item : list.UnendedTasks()) needed.insert(item->FileName);
  tunevale::ClearTempDir(settings_, needed);
}

void TfrmEngineWnd::StartConversion(const ConversionJob& job) {
  ++conversionsPending_;
  const Status started = conversion_.StartConversion(job.taskId, job.fileName, job.savePath,
                                                     job.convertType, job.seconds);
  if (!started) ConversionEnded({job.taskId, job.savePath, started, {}});
}

std::optional<SongTags> TfrmEngineWnd::TagsOf(uint64_t taskId) {
  const TDownloadItem* item = md_.DownloadList().FindById(taskId);
  if (!item) return std::nullopt;
  const NameValueList& comment = item->Comment;
  return SongTags{Read(comment, taskparam::Title), Read(comment, taskparam::Artist),
                  Read(comment, taskparam::Album), Read(comment, taskparam::Id),
                  Read(comment, taskparam::SourceURL)};
}

void TfrmEngineWnd::ConversionEnded(const ConversionReport& report) {
  if (conversionsPending_ > 0) --conversionsPending_;
  if (TDownloadItem* item = md_.DownloadList().FindById(report.taskId)) {
    item->EndConversion(report.status);
    if (report.status && item->FileName.ends_with(".mtd")) {
      if (savedQueue_) {
        savedQueue_->DownloadMade(item->FileName);
      } else {
        ::unlink(item->FileName.c_str());
      }
    }
  }
  OnConversionEnded(report);
}

void TfrmEngineWnd::ConversionStarted(uint64_t taskId) {
  TDownloadList& list = md_.DownloadList();
  if (TDownloadItem* item = list.FindById(taskId)) {
    item->ConversionBegun = true;
    events_.ConversionStarted(list.IndexOf(*item));
  }
}

void TfrmEngineWnd::TaskRemoved(const TDownloadItem& task) {
  if (task.State() != KConverting) return;
  if (conversion_.CancelConversion(task.Id()) && conversionsPending_ > 0) --conversionsPending_;
  // Also one taken up from the saved list, which this run did not write: only where the
  // program puts downloads.
  const std::string savePath = Read(task.Comment, taskparam::SavePath);
  if (CheckTaskPaths(task.FileName, savePath, GetTempDir(settings_))) {
    ::unlink(task.FileName.c_str());
  }
}

void TfrmEngineWnd::ConversionProgress(uint64_t taskId, int percent) {
  const TDownloadList& list = md_.DownloadList();
  if (const TDownloadItem* item = list.FindById(taskId)) {
    events_.ConversionProgressed(list.IndexOf(*item), percent);
  }
}

void TfrmEngineWnd::LoadList(UnfinishedTasks unfinished) {
  const std::string path = SavedListPath(settings_);
  savedQueue_ = std::make_unique<SavedQueue>(md_, dispatcher_, path);
  savedQueue_->OnFailed = [this, path](const Status& failure) {
    ShowMessageBox(langkey::MSGBOX_ListNotSaved, {path, failure.error}, 0, MessageKind::kError,
                   MessageButtons::kOk, kResultOk);
  };
  unreadableListNotice_ = savedQueue_->Load();
  // Before any task can start: what no loaded task needs goes from the temporary folder.
  ClearTempDir();
  TDownloadList& list = md_.DownloadList();
  bool anyHeld = false;
  for (int i = 0; i < list.Count(); ++i) {
    TDownloadItem* item = list.Items(i);
    savedTaskIds_.insert(item->Id());
    if (item->State() != KFinished) RemovePartialOutputs(Read(item->Comment, taskparam::SavePath));
    // A paused task waits for the user's resume, not for the answer.
    if (item->State() != KFinished && !item->Paused) {
      item->Held = true;
      anyHeld = true;
    }
  }
  if (!anyHeld) return;
  continueQuestionPending_ = true;
  if (unfinished == UnfinishedTasks::kContinue) {
    AnswerContinueQuestion(kResultOk);
  } else if (!settings_.GetShowAgain(kShowAgainContinueLastTask)) {
    // The remembered answer needs no window.
    AskContinueLastTask();
  }
}

void TfrmEngineWnd::AskContinueLastTask() {
  const TDownloadList& list = md_.DownloadList();
  bool held = false;
  for (int i = 0; i < list.Count() && !held; ++i) held = list.Items(i)->Held;
  // The user removed or restarted them all meanwhile: nothing is left to ask about.
  if (!held) {
    continueQuestionPending_ = false;
    return;
  }
  AnswerContinueQuestion(ShowMessageBox(langkey::MSGBOX_ContinueLastTask, {},
                                        kShowAgainContinueLastTask, MessageKind::kConfirmation,
                                        MessageButtons::kOkCancel, kResultNone));
}

void TfrmEngineWnd::AnswerContinueQuestion(int answer) {
  // No answer (no window to ask over) keeps every task as it is, held.
  if (answer != kResultOk && answer != kResultCancel) return;
  continueQuestionPending_ = false;
  TDownloadList& list = md_.DownloadList();
  const std::set<uint64_t> saved = std::move(savedTaskIds_);
  savedTaskIds_.clear();
  if (answer == kResultCancel) {
    // Only what the saved list brought: a task added while the question waited stays.
    std::set<int> discarded;
    for (int i = 0; i < list.Count(); ++i) {
      const TDownloadItem& item = *list.Items(i);
      if (saved.contains(item.Id()) && !item.Paused) discarded.insert(i);
    }
    list.DeleteRows(discarded);
    return;
  }
  for (int i = 0; i < list.Count(); ++i) {
    TDownloadItem* item = list.Items(i);
    if (!item->Held) continue;
    item->Held = false;
    if (item->State() == KConverting) events_.mdFinishedEvent(list, i, item->FileName);
  }
  md_.Schedule();
}

Status TfrmEngineWnd::SaveList() {
  if (!savedQueue_) return Status::Error("The download list was never loaded.");
  return savedQueue_->SaveNow();
}

std::string TfrmEngineWnd::SavedListPath(const TSettings& settings) {
  std::string folder = settings.SettingsDir();
  if (folder.empty()) {
    folder = AllUsersScopeUsable(settings) ? settings.CommonConfigDir() : settings.UserConfigDir();
  }
  return folder + kSavedListName;
}

void TfrmEngineWnd::AskAboutLoadedList() {
  if (unreadableListNotice_) {
    ShowMessageBox(langkey::MSGBOX_ListUnreadable, {*unreadableListNotice_}, 0, MessageKind::kError,
                   MessageButtons::kOk, kResultOk);
    unreadableListNotice_.reset();
  }
  if (continueQuestionPending_) AskContinueLastTask();
}

void TfrmEngineWnd::SaveListAtExit() {
  if (const Status saved = SaveList(); !saved) {
    messageBoxView_.ShowPlainMessage(
        GetLangText(langkey::strAppName),
        FormatPlaceholders(kListNotSavedText, {SavedListPath(settings_), saved.error}));
  }
}

std::string TfrmEngineWnd::BuildQueryParams() const {
  return tunevale::BuildQueryParams(settings_, system_);
}

std::string TfrmEngineWnd::GetWebUrl(std::string_view name, bool withParams) const {
  return tunevale::GetWebUrl(settings_, name, withParams, BuildQueryParams());
}

bool TfrmEngineWnd::OpenWebLink(std::string_view name, int position) const {
  return tunevale::OpenWebLink(settings_, name, position, BuildQueryParams());
}

Status TfrmEngineWnd::SetAutoRun(bool enabled) const {
  return tunevale::SetAutoRun(enabled, GetLangText(langkey::strAppName), GetExeFileName());
}

void TfrmEngineWnd::ApplyLanguage() { smLanguageChangeLanguage(); }

void TfrmEngineWnd::smLanguageChangeLanguage() {
  GetLangStrings(langkey::kSkinRes, spResourceStrData_);
}

void SetEngineWnd(TfrmEngineWnd* engine) { theEngine = engine; }

TfrmEngineWnd* EngineWnd() { return theEngine; }

}  // namespace tunevale
