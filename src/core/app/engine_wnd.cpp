#include "app/engine_wnd.h"

#include "app/main_form_caption.h"
#include "config/key_access.h"
#include "download/task_params.h"
#include "i18n/builtin_texts.h"
#include "i18n/lang_keys.h"
#include "i18n/language_files.h"
#include "i18n/skin_texts.h"
#include "i18n/web_links.h"
#include "pipeline/temp_folder.h"
#include "platform/autostart.h"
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

constexpr std::string_view kListNotSavedText =
    "The download list could not be saved to %1 (%2).\n"
    "The downloads of this session will not be offered again at the next start.";

constexpr char kSavedListName[] = "downloadlist.sav";

// The all-users folder is used when it is recorded as the choice (an absent record reads as
// that choice) and it can be written.
bool AllUsersScopeUsable(const TSettings& settings) {
  return settings.GetAllUsersFlag() && settings.CanWriteCommonConfigDir();
}

TfrmEngineWnd* theEngine = nullptr;

}  // namespace

TfrmEngineWnd::TfrmEngineWnd(TSettings& settings, MessageBoxView& messageBoxView,
                             Dispatcher& dispatcher)
    : settings_(settings),
      messageBoxView_(messageBoxView),
      smLanguage_(BuiltInLangData(), TLangData()),
      spResourceStrData_(BuiltInSkinTexts()),
      dlgMessage_(settings, smLanguage_, spResourceStrData_, messageBoxView),
      system_(CurrentSystemIdentity(settings)),
      network_(dispatcher),
      md_(network_),
      dispatcher_(dispatcher),
      update_(settings, network_, dlgMessage_, [this] { return BuildQueryParams(); }),
      search_(settings, network_, [this](std::string_view key) { return GetLangText(key); }),
      CCAVC_(dispatcher),
      conversion_(CCAVC_, settings, *this),
      events_(md_, [this](const ConversionJob& job) { StartConversion(job); }) {
  smLanguage_.AddTarget(*this);
  FormCreate();
}

TfrmEngineWnd::~TfrmEngineWnd() {
  listChanged_.Unsubscribe();
  smLanguage_.RemoveTarget(*this);
}

void TfrmEngineWnd::FormCreate() {
  SetAllUsersMode(DecideSettingsScope());
  const std::string forced = Read(settings_, key::LanguageForce);
  SetLanguage(forced.empty() ? Read(settings_, key::Language) : forced);
}

bool TfrmEngineWnd::DecideSettingsScope() {
  if (AllUsersScopeUsable(settings_)) {
    if (!settings_.HasAllUsersFlag()) settings_.SetAllUsersFlag(true);
    return true;
  }
  if (settings_.HasAllUsersFlag() && !settings_.GetAllUsersFlag()) return false;
  messageBoxView_.ShowPlainMessage(
      std::string(kAppName),
      FormatPlaceholders(kHaveToCurrentUserText,
                         {settings_.CommonConfigDir(), settings_.UserConfigDir()}));
  settings_.SetAllUsersFlag(false);
  // The per-user folder holds for this run even when UserFlag.ini could not be written.
  return false;
}

void TfrmEngineWnd::SetAllUsersMode(bool allUsers) {
  allUsersMode_ = allUsers;
  settings_.SelectSettingsScope(allUsers);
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
    if (auto data = TLangData::LoadFromFile(*path)) smLanguage_.Load(std::move(*data));
  }
  Write(settings_, key::Language, name);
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

void TfrmEngineWnd::ApplyMaxTasks() { md_.SetMaxTasks(Read(settings_, key::MaxTasks)); }

void TfrmEngineWnd::ClearTempDir() const { tunevale::ClearTempDir(settings_); }

void TfrmEngineWnd::StartConversion(const ConversionJob& job) {
  ++conversionsPending_;
  const Status started =
      conversion_.StartConversion(job.fileName, job.savePath, job.convertType, job.seconds);
  if (!started) ConversionEnded({job.savePath, started});
}

std::vector<SongTags> TfrmEngineWnd::ItemsSavingTo(const std::string& savePath) {
  std::vector<SongTags> tags;
  TDownloadList& list = md_.DownloadList();
  for (int i = 0; i < list.Count(); ++i) {
    const NameValueList& comment = list.Items(i)->Comment;
    if (Read(comment, taskparam::SavePath) == savePath) {
      tags.push_back({Read(comment, taskparam::Title), Read(comment, taskparam::Artist),
                      Read(comment, taskparam::Album)});
    }
  }
  return tags;
}

void TfrmEngineWnd::ConversionEnded(const ConversionReport& report) {
  if (conversionsPending_ > 0) --conversionsPending_;
  OnConversionEnded(report);
}

void TfrmEngineWnd::LoadList() {
  const std::string path = SavedListPath(settings_);
  md_.DownloadList().LoadFromFile(path);
  bool cleared = false;
  if (md_.CountUnfinished() > 0) {
    const int answer = ShowMessageBox(langkey::MSGBOX_ContinueLastTask, {},
                                      kShowAgainContinueLastTask, MessageKind::Confirmation,
                                      MessageButtons::OkCancel, 0);
    if (answer == kResultOk) {
      md_.Schedule();
    } else {
      md_.DownloadList().Clear();
      cleared = true;
    }
  }
  listSaver_ = std::make_unique<ListSaver>(md_.DownloadList(), dispatcher_, path);
  listChanged_ = md_.OnListChanged.Subscribe([this] { listSaver_->Changed(); });
  // The emptied list is on disk too before long, not only at exit.
  if (cleared) listSaver_->Changed();
}

Status TfrmEngineWnd::SaveList() {
  if (!listSaver_) return Status::Error("The download list was never loaded.");
  return listSaver_->SaveNow();
}

std::string TfrmEngineWnd::SavedListPath(const TSettings& settings) {
  std::string folder = settings.SettingsDir();
  if (folder.empty()) {
    folder = AllUsersScopeUsable(settings) ? settings.CommonConfigDir() : settings.UserConfigDir();
  }
  return folder + kSavedListName;
}

bool TfrmEngineWnd::MainFormCreate() {
  ApplyMaxTasks();
  ClearTempDir();
  LoadList();
  return Read(settings_, key::DLVisible);
}

bool TfrmEngineWnd::MainFormCloseQuery(bool exitRequested) {
  if (!exitRequested) return false;
  if (md_.IsBusy()) {
    const int answer = ShowMessageBox(langkey::MSGBOX_TerminateDown, {}, 0,
                                      MessageKind::Confirmation, MessageButtons::OkCancel, 1);
    if (answer != kResultOk) return false;
    ClearTempDir();
  }
  return true;
}

void TfrmEngineWnd::MainFormDestroy() {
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
