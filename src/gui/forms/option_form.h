#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <functional>
#include <optional>
#include <string>

#include "app/engine_wnd.h"
#include "gui/desktop/desktop_options.h"
#include "gui/forms/source_page.h"
#include "gui/i18n/language_component.h"
#include "views/folder_picker_view.h"

namespace tunevale {

// The options dialog (`TfrmOptionForm`, Tools, Options): start at log-on, the update check,
// the download list preferences and the job limit (1 to 10, 5 when none is stored); on a page of
// their own, the ID3 version of the tags and ReplayGain; on a third, where the songs come from.
// Values are written on OK only, which refuses a Source page it cannot store; "Clear Show Again
// Flag" acts at once.
class TfrmOptionForm final : public QDialog {
  Q_OBJECT

 public:
  // restartWithScope: the program restarts with its settings for all users (true) or the
  // current user.
  TfrmOptionForm(QWidget* owner, TfrmEngineWnd& engine, FolderPickerView& folderPicker,
                 std::function<void(bool allUsers)> restartWithScope);

  QTabWidget* pcSetting = nullptr;
  QWidget* tsGeneral = nullptr;
  QCheckBox* cbAutoRun = nullptr;
  QCheckBox* cbAutoUpdate = nullptr;
  QLabel* lbSettingfor = nullptr;
  QComboBox* cbAllUsers = nullptr;
  QCheckBox* cbRestart = nullptr;
  QCheckBox* cbShowAddTask = nullptr;
  QLabel* lbTempDir = nullptr;
  QLineEdit* edtTemporaryLocation = nullptr;
  QPushButton* btnBrowse = nullptr;
  QSpinBox* edtMaxTasks = nullptr;
  QSpinBox* edtSpeedLimit = nullptr;  // KB/s, 0: none
  QPushButton* btnClearShowAgainFlag = nullptr;
  // The "Songs" page: what the made files carry.
  QWidget* tsSongs = nullptr;
  QComboBox* cbID3Version = nullptr;  // "2.3", "2.4"
  QCheckBox* cbReplayGain = nullptr;
  SourcePage* tsSource = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

  void btnOkClick();
  void btnClearShowAgainFlagClick();
  void cbAllUsersChange(int index);
  void btnBrowseClick();

 private:
  void FormCreate();
  void LoadOptions();
  void SaveOptions();
  void MakeSongsPage();
  void PlaceSpeedLimit(QLabel& label);
  void LoadSongOptions();
  void SaveSongOptions();

  TfrmEngineWnd& engine_;
  FolderPickerView& folderPicker_;
  std::function<void(bool)> restartWithScope_;
  bool loading_ = false;
  std::optional<DesktopOptions> desktopOptions_;
  std::optional<LanguageComponent> smLanguage_;
};

}  // namespace tunevale
