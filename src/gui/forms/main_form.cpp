#include "gui/forms/main_form.h"

#include <QApplication>
#include <QCloseEvent>

#include "app/main_form_caption.h"
#include "app/restart.h"
#include "config/key_access.h"
#include "i18n/builtin_texts.h"
#include "i18n/lang_keys.h"
#include "gui/app/logging.h"
#include "gui/i18n/qt_text.h"
#include "util/text.h"

namespace tunevale {

TfrmMainForm::TfrmMainForm(TSettings& settings, TfrmEngineWnd& engine)
    : settings_(settings), engine_(engine) {
  setObjectName(ToQString(window::TfrmMainForm));
  resize(Read(settings_, key::MainFormWidthDefault), Read(settings_, key::MainFormHeightDefault));
  smLanguage_.emplace(*this, engine_.Language(), [this] { smLanguageChangeLanguage(); });
  engine_.SetMainWindow([this] { return windowTitle().toStdString(); });
}

TfrmMainForm::~TfrmMainForm() { engine_.SetMainWindow({}); }

void TfrmMainForm::smLanguageChangeLanguage() {
  setWindowTitle(
      ToQString(MainFormCaption(engine_.GetLangText(langkey::strAppName), settings_.AppVer())));
}

int TfrmMainForm::WMAppQueryId() { return Read(settings_, key::AppID); }

void TfrmMainForm::WMAppExit() {
  exitRequested_ = true;
  close();
}

void TfrmMainForm::WMEndSession() { WMAppExit(); }

void TfrmMainForm::WMAppRestart(bool allUsers) {
  RestartWithScope(settings_, allUsers);
  WMAppExit();
}

void TfrmMainForm::WMCopyData(const std::string& data) {
  // What a running instance should do with a handed-over document is not settled; it is only
  // traced.
  qCDebug(lcInstance, "copy data %zu bytes: %s", data.size(),
          BytesToHex(data.data(), data.size()).c_str());
}

void TfrmMainForm::ActivateInstance() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void TfrmMainForm::closeEvent(QCloseEvent* event) {
  // Without the tray icon there is nowhere to hide to, so a close by the user exits too.
  exitRequested_ = true;
  if (!engine_.MainFormCloseQuery(exitRequested_)) {
    event->ignore();
    return;
  }
  event->accept();
  QApplication::quit();
}

}  // namespace tunevale
