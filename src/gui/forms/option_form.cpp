/*
 * Builds the options dialog by hand at fixed pixel positions: a General tab, a Songs tab from
 * MakeSongsPage and a Source tab handed to SourcePage, above an OK/Cancel row. FormCreate loads
 * the controls from the engine's settings with loading_ set, so cbAllUsersChange ignores the
 * loaded values. OK first asks the Source page to check its fields and writes all pages through
 * SaveOptions only when none is refused. The language component's callback places the spin boxes
 * again and widens buttons so translated texts fit.
 */
#include "gui/forms/option_form.h"

#include <QTimer>

#include <QVBoxLayout>
#include <algorithm>

#include "config/key_access.h"
#include "config/settings_batch.h"
#include "forms/download_preferences.h"
#include "gui/forms/dialog_parts.h"
#include "gui/i18n/qt_text.h"
#include "i18n/lang_keys.h"

namespace tunevale {

namespace {

// Designed x of the job count field, handed to PlaceAfterLabels each time the captions change.
constexpr int kMaxTasksDesignedX = 132;
// The speed label's least x: PlaceSpeedLimit moves it further right only when the job field
// reaches past it.
constexpr int kSpeedLimitLabelX = 210;
constexpr int kSpeedLimitDesignedX = 280;
constexpr int kSpeedLimitMax = 99999;  // about 100 MB/s
// Space kept between the speed field and the General page's right edge.
constexpr int kPageMargin = 6;
// Designed widths, and also the least the language callback lets these buttons shrink to.
constexpr int kClearButtonWidth = 149;
constexpr int kBottomButtonWidth = 75;

}  // namespace

TfrmOptionForm::TfrmOptionForm(QWidget* owner, TfrmEngineWnd& engine,
                               FolderPickerView& folderPicker,
                               std::function<void(bool)> restartWithScope)
    : QDialog(owner, kDialogFlags),
      engine_(engine),
      folderPicker_(folderPicker),
      restartWithScope_(std::move(restartWithScope)) {
  setObjectName(QStringLiteral("TfrmOptionForm"));
  setWindowTitle(QStringLiteral("Options"));
  setFixedSize(428, 290);

  pcSetting = new QTabWidget(this);
  pcSetting->setObjectName(QStringLiteral("pcSetting"));
  pcSetting->setGeometry(6, 6, 411, 243);
  tsGeneral = new QWidget;
  tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
  pcSetting->addTab(tsGeneral, QStringLiteral("General"));
  // The page's own size is known only once the tab widget has laid it out.
  tsGeneral->resize(pcSetting->width() - 6, pcSetting->height() - 30);

  cbAutoRun = MakeCheckBox(tsGeneral, "cbAutoRun", "Start Tunevale when I log on", {10, 17});
  cbAutoUpdate =
      MakeCheckBox(tsGeneral, "cbAutoUpdate", "Check for updates when Tunevale starts", {10, 37});
  lbSettingfor = MakeLabel(tsGeneral, "lbSettingfor", "Adopt the settings of", {10, 73});
  lbSettingfor->hide();
  cbAllUsers = new QComboBox(tsGeneral);
  cbAllUsers->setObjectName(QStringLiteral("cbAllUsers"));
  cbAllUsers->addItems({QStringLiteral("All Users"), QStringLiteral("Current User"), QString()});
  cbAllUsers->setGeometry(120, 69, 145, 22);
  // -1 selects nothing; the change handler is connected only further down, and it ignores -1
  // anyway.
  cbAllUsers->setCurrentIndex(-1);
  cbAllUsers->hide();
  lbSettingfor->setBuddy(cbAllUsers);

  auto* bv1 = new QFrame(tsGeneral);
  bv1->setObjectName(QStringLiteral("bv1"));
  bv1->setFrameShape(QFrame::HLine);
  bv1->setFrameShadow(QFrame::Sunken);
  bv1->setGeometry(8, 78, 393, 2);

  cbRestart = MakeCheckBox(tsGeneral, "cbRestart", "Restart incomplete task when start", {9, 90});
  cbShowAddTask =
      MakeCheckBox(tsGeneral, "cbShowAddTask", "Show downloadlist when new task added", {9, 110});
  lbTempDir = MakeLabel(tsGeneral, "lbTempDir", "Temporary file location", {10, 105});
  lbTempDir->hide();
  edtTemporaryLocation = new QLineEdit(tsGeneral);
  edtTemporaryLocation->setObjectName(QStringLiteral("edtTemporaryLocation"));
  edtTemporaryLocation->setGeometry(8, 123, 305, 22);
  edtTemporaryLocation->hide();
  lbTempDir->setBuddy(edtTemporaryLocation);
  btnBrowse = MakeButton(tsGeneral, "btnBrowse", "&Browse...", {316, 122, 80, 24});
  btnBrowse->hide();

  QLabel* maxTasksLabel =
      MakeLabel(tsGeneral, "spSkinStdLabel1", "Max simultaneous jobs", {14, 143});
  edtMaxTasks = new QSpinBox(tsGeneral);
  edtMaxTasks->setObjectName(QStringLiteral("edtMaxTasks"));
  // A value outside 1 to 10 given to setValue is clamped by the spin box, so a stored job count
  // outside that range shows as 1 or 10.
  edtMaxTasks->setRange(1, 10);
  edtMaxTasks->setGeometry(kMaxTasksDesignedX, 140, 60, 22);
  maxTasksLabel->setBuddy(edtMaxTasks);
  QLabel* speedLimitLabel =
      MakeLabel(tsGeneral, "lbSpeedLimit", "Speed limit", {kSpeedLimitLabelX, 143});
  edtSpeedLimit = new QSpinBox(tsGeneral);
  edtSpeedLimit->setObjectName(QStringLiteral("edtSpeedLimit"));
  // The lowest value, 0, is shown as the no-limit text once the language callback has set the
  // special value text.
  edtSpeedLimit->setRange(0, kSpeedLimitMax);
  edtSpeedLimit->setSingleStep(50);
  edtSpeedLimit->setSuffix(QStringLiteral(" KB/s"));
  edtSpeedLimit->setGeometry(kSpeedLimitDesignedX, 140, 92, 22);
  speedLimitLabel->setBuddy(edtSpeedLimit);

  btnClearShowAgainFlag = MakeButton(tsGeneral, "btnClearShowAgainFlag", "Clear Show Again Flag",
                                     {8, 185, kClearButtonWidth, 25});
  // DesktopOptions is given the General page and the settings; SaveOptions calls its Save along
  // with the other pages.
  desktopOptions_.emplace(tsGeneral, engine_.Settings());

  MakeSongsPage();
  // The Source page is sized from the General page's size as computed above, so the two tabs
  // match.
  tsSource = new SourcePage(tsGeneral->size(), engine_, folderPicker_);
  pcSetting->addTab(tsSource, QStringLiteral("Source"));

  auto* pnButton = new QWidget(this);
  pnButton->setObjectName(QStringLiteral("pnButton"));
  // The button row fills the dialog's bottom 39 pixels of the fixed 290: it starts at y 251.
  pnButton->setGeometry(0, height() - 39, width(), 39);
  btnOk = MakeButton(pnButton, "btnOk", "&OK", {235, 9, kBottomButtonWidth, 25});
  btnOk->setDefault(true);
  btnCancel = MakeButton(pnButton, "btnCancel", "Cancel", {323, 9, kBottomButtonWidth, 25});

  connect(btnOk, &QPushButton::clicked, this, &TfrmOptionForm::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnClearShowAgainFlag, &QPushButton::clicked, this,
          &TfrmOptionForm::btnClearShowAgainFlagClick);
  connect(cbAllUsers, &QComboBox::currentIndexChanged, this, &TfrmOptionForm::cbAllUsersChange);
  connect(btnBrowse, &QPushButton::clicked, this, &TfrmOptionForm::btnBrowseClick);

  // Runs each time captions are applied, since translated labels can be wider. The job field is
  // placed first, because PlaceSpeedLimit starts from its right edge. Buttons only grow: a
  // sizeHint of 170 widens the clear button to 170, while 120 keeps it at 149.
  smLanguage_.emplace(*this, engine_.Language(), [this, maxTasksLabel, speedLimitLabel] {
    PlaceAfterLabels({{maxTasksLabel, edtMaxTasks}}, kMaxTasksDesignedX, true);
    edtSpeedLimit->setSpecialValueText(ToQString(engine_.GetLangText(langkey::MSG_NO_SPEED_LIMIT)));
    PlaceSpeedLimit(*speedLimitLabel);
    // A longer translation widens the button rather than being cut.
    btnClearShowAgainFlag->resize(
        std::max(kClearButtonWidth, btnClearShowAgainFlag->sizeHint().width()), 25);
    for (QPushButton* button : {btnOk, btnCancel}) {
      button->resize(std::max(kBottomButtonWidth, button->sizeHint().width()), 25);
    }
    tsSource->ShowTexts();
  });
  FormCreate();
}

// Example: a job field ending at x 191 leaves the label at max(210, 201) = 210; one ending at 230
// puts it at 240.
void TfrmOptionForm::PlaceSpeedLimit(QLabel& label) {
  // It follows the job count on its line, however wide a translation or a skin's font has made
  // that, and stays on the page: its label gives way first.
  label.move(std::max(kSpeedLimitLabelX, edtMaxTasks->geometry().right() + 10), label.y());
  PlaceAfterLabels({{&label, edtSpeedLimit}}, kSpeedLimitDesignedX, true);
  // With the General page 405 wide the field may end at 399; a field ending at 410 gives an
  // overflow of 11, so the field moves 11 to the left and the label loses 11 pixels of width.
  const int overflow = edtSpeedLimit->geometry().right() - (tsGeneral->width() - kPageMargin);
  if (overflow > 0) {
    edtSpeedLimit->move(edtSpeedLimit->x() - overflow, edtSpeedLimit->y());
    // std::max keeps the width from going below zero when the overflow is wider than the label.
    label.resize(std::max(0, label.width() - overflow), label.height());
  }
}

void TfrmOptionForm::FormCreate() {
  // The update check box is hidden unless UpdateEnable is set, yet LoadOptions still sets its
  // check and SaveOptions still writes it.
  cbAutoUpdate->setVisible(Read(engine_.Settings(), key::UpdateEnable));
  LoadOptions();
  pcSetting->setCurrentIndex(0);
}

void TfrmOptionForm::LoadOptions() {
  // loading_ spans the whole load; cbAllUsersChange is the only handler that checks it.
  loading_ = true;
  const GeneralPreferences general = LoadGeneralPreferences(engine_.Settings());
  const DownloadPreferences download =
      LoadDownloadPreferences(engine_.Settings(), kOptionsMaxTasksDefault);
  cbAutoRun->setChecked(general.autoRun);
  cbAutoUpdate->setChecked(general.autoCheckUpdate);
  edtTemporaryLocation->setText(ToQString(general.temporaryDir));
  cbShowAddTask->setChecked(download.showListWhenAddTask);
  cbRestart->setChecked(download.restartIncomplete);
  edtMaxTasks->setValue(download.maxTasks);
  edtSpeedLimit->setValue(LoadSpeedLimit(engine_.Settings()));
  LoadSongOptions();
  loading_ = false;
}

void TfrmOptionForm::SaveOptions() {
  // One SettingsBatch spans every write below, the desktop, song and Source page writes included.
  SettingsBatch batch(engine_.Settings());
  SaveGeneralPreferences(engine_.Settings(),
                         {cbAutoRun->isChecked(), cbAutoUpdate->isChecked(),
                          edtTemporaryLocation->text().toStdString()},
                         [this](bool enabled) { return engine_.SetAutoRun(enabled); });
  SaveDownloadPreferences(
      engine_.Settings(), engine_.md(),
      {cbRestart->isChecked(), cbShowAddTask->isChecked(), edtMaxTasks->value()});
  // The limit is given both to the settings and to the network object of engine_.md().
  SaveSpeedLimit(engine_.Settings(), engine_.md().Network(), edtSpeedLimit->value());
  desktopOptions_->Save();
  SaveSongOptions();
  tsSource->Save();
}

void TfrmOptionForm::btnOkClick() {
  // CheckFields gives the first field it refuses, or null; the dialog then stays open on the
  // Source tab with that field focused and its text selected, and nothing is written.
  if (QLineEdit* wrong = tsSource->CheckFields()) {
    pcSetting->setCurrentWidget(tsSource);
    wrong->setFocus();
    wrong->selectAll();
    return;
  }
  SaveOptions();
  accept();
}

void TfrmOptionForm::btnClearShowAgainFlagClick() {
  // A failed write keeps the flags cleared in memory; they go out with the next write.
  static_cast<void>(engine_.Settings().ClearShowAgain());
}

void TfrmOptionForm::cbAllUsersChange(int index) {
  // -1 is the unselected state the combo starts in.
  if (loading_ || index < 0) return;
  // Item 0 is "All Users"; any other index means the current user.
  const bool allUsers = index == 0;
  const int answer = engine_.ShowMessageBox(
      allUsers ? langkey::MSGBOX_SetAllUsers : langkey::MSGBOX_SetCurrentUser, {}, 0,
      MessageKind::kConfirmation, MessageButtons::kOkCancel, kResultNone);
  // Cancel in the confirmation leaves the dialog open and the combo at the new index.
  if (answer != kResultOk) return;
  // The dialog is rejected, so its other edits are not saved before the restart.
  reject();
  // The restart runs once the dialog has closed, as a posted message would.
  QTimer::singleShot(0, [restart = restartWithScope_, allUsers] {
    // The callback is copied into the lambda, which does not touch the dialog; an empty function
    // makes the restart a no-op.
    if (restart) restart(allUsers);
  });
}

void TfrmOptionForm::MakeSongsPage() {
  tsSongs = new QWidget;
  tsSongs->setObjectName(QStringLiteral("tsSongs"));
  pcSetting->addTab(tsSongs, QStringLiteral("Songs"));
  QLabel* versionLabel = MakeLabel(tsSongs, "lbID3Version", "ID3 version", {10, 20});
  cbID3Version = new QComboBox(tsSongs);
  cbID3Version->setObjectName(QStringLiteral("cbID3Version"));
  cbID3Version->addItems({QStringLiteral("2.3"), QStringLiteral("2.4")});
  cbID3Version->setGeometry(132, 16, 60, 22);
  versionLabel->setBuddy(cbID3Version);
  cbReplayGain = MakeCheckBox(tsSongs, "cbReplayGain", "Write ReplayGain (even loudness)", {9, 50});
}

void TfrmOptionForm::LoadSongOptions() {
  // Only a stored 3 selects "2.3"; any other value shows "2.4".
  cbID3Version->setCurrentIndex(Read(engine_.Settings(), key::ID3Version) == 3 ? 0 : 1);
  cbReplayGain->setChecked(Read(engine_.Settings(), key::ReplayGain));
}

void TfrmOptionForm::SaveSongOptions() {
  // A failed write keeps the value in memory; it goes out with the next write.
  static_cast<void>(
      Write(engine_.Settings(), key::ID3Version, cbID3Version->currentIndex() == 0 ? 3 : 4));
  // Index 0 writes 3 and index 1 writes 4, the reverse of LoadSongOptions.
  static_cast<void>(Write(engine_.Settings(), key::ReplayGain, cbReplayGain->isChecked()));
}

void TfrmOptionForm::btnBrowseClick() {
  const std::string chosen =
      folderPicker_.BrowseForFolder(edtTemporaryLocation->text().toStdString(), "Save to");
  // An empty result leaves the field as it was.
  if (!chosen.empty()) edtTemporaryLocation->setText(ToQString(chosen));
}

}  // namespace tunevale
