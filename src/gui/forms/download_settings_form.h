#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QSpinBox>

#include <optional>

#include "app/engine_wnd.h"
#include "gui/i18n/language_component.h"

namespace tunevale {

// The download settings dialog (`TfrmDownloadSettings`), opened from the download list panel:
// the continue question's remembered answer, showing the list on a new task, and the job limit
// (1 to 20, 1 when none is stored), applied to the running queue on OK.
class TfrmDownloadSettings final : public QDialog {
  Q_OBJECT

 public:
  TfrmDownloadSettings(QWidget* owner, TfrmEngineWnd& engine);

  QCheckBox* cbRestart = nullptr;
  QCheckBox* cbShowAddTask = nullptr;
  QSpinBox* edtMaxTasks = nullptr;
  QPushButton* btnHide = nullptr;
  QPushButton* spSkinButton1 = nullptr;

  void btnHideClick();

 private:
  void FormCreate();

  TfrmEngineWnd& engine_;
  std::optional<LanguageComponent> smLanguage_;
};

}  // namespace tunevale
