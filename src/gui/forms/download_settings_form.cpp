/*
 * Builds the download settings dialog at fixed pixel places, fills it from the stored preferences
 * and writes them back on OK. The constructor makes the parts and hooks a language component whose
 * callback realigns the spin box after its label, then FormCreate loads the values. OK saves
 * through SaveDownloadPreferences with the settings and engine_.md() before accept, while Cancel
 * only rejects.
 */
#include "gui/forms/download_settings_form.h"

#include <QLabel>

#include "forms/download_preferences.h"
#include "gui/forms/dialog_parts.h"

namespace tunevale {

TfrmDownloadSettings::TfrmDownloadSettings(QWidget* owner, TfrmEngineWnd& engine)
    : QDialog(owner, kDialogFlags), engine_(engine) {
  setObjectName(QStringLiteral("TfrmDownloadSettings"));
  setWindowTitle(QStringLiteral("Download Settings"));
  setFixedSize(295, 155);

  cbRestart = MakeCheckBox(this, "cbRestart", "Restart incomplete task when start", {17, 20});
  cbShowAddTask = MakeCheckBox(this, "cbShowAddTask", "Show list when add task", {17, 40});
  QLabel* label = MakeLabel(this, "spSkinStdLabel1", "Max simultaneous jobs", {22, 73});
  edtMaxTasks = new QSpinBox(this);
  edtMaxTasks->setObjectName(QStringLiteral("edtMaxTasks"));
  // QSpinBox::setValue clamps a stored value outside 1 to 20 into this range.
  edtMaxTasks->setRange(1, 20);
  edtMaxTasks->setGeometry(140, 70, 60, 22);
  label->setBuddy(edtMaxTasks);
  btnHide = MakeButton(this, "btnHide", "&OK", {117, 116, 75, 25});
  btnHide->setDefault(true);
  spSkinButton1 = MakeButton(this, "spSkinButton1", "&Cancel", {197, 116, 75, 25});
  connect(btnHide, &QPushButton::clicked, this, &TfrmDownloadSettings::btnHideClick);
  connect(spSkinButton1, &QPushButton::clicked, this, &QDialog::reject);

  // On a change of language, keepWidth holds the spin box at 60 pixels while a longer label pushes
  // it right of x 140.
  smLanguage_.emplace(*this, engine_.Language(), [this, label] {
    PlaceAfterLabels({{label, edtMaxTasks}}, 140, true);
  });
  FormCreate();
}

void TfrmDownloadSettings::FormCreate() {
  const DownloadPreferences preferences =
      LoadDownloadPreferences(engine_.Settings(), kDownloadSettingsMaxTasksDefault);
  cbShowAddTask->setChecked(preferences.showListWhenAddTask);
  cbRestart->setChecked(preferences.restartIncomplete);
  edtMaxTasks->setValue(preferences.maxTasks);
}

void TfrmDownloadSettings::btnHideClick() {
  SaveDownloadPreferences(
      engine_.Settings(), engine_.md(),
      {cbRestart->isChecked(), cbShowAddTask->isChecked(), edtMaxTasks->value()});
  accept();
}

}  // namespace tunevale
