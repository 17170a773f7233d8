#include "main_form.h"

#include <QApplication>
#include <QCloseEvent>

#include "app/restart.h"
#include "app/main_form_caption.h"
#include "config/key_access.h"
#include "logging.h"
#include "util/text.h"


namespace tunevale {

TfrmMainForm::TfrmMainForm(TSettings& settings) : settings_(settings) {
  setObjectName("TfrmMainForm");
  setWindowTitle(QString::fromStdString(MainFormCaption(kAppName, settings_.AppVer())));
  resize(Read(settings_, key::MainFormWidthDefault), Read(settings_, key::MainFormHeightDefault));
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
  event->accept();
  QApplication::quit();
}

}  // namespace tunevale
