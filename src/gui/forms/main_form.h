#pragma once

#include <QMainWindow>

#include <optional>

#include "app/engine_wnd.h"
#include "views/instance_handlers.h"
#include "config/settings.h"
#include "gui/i18n/language_component.h"

namespace tunevale {

// The main window. Closing it ends the program only once an exit was asked for; the requests
// of a second start arrive through the InstanceHandlers.
class TfrmMainForm : public QMainWindow, public InstanceHandlers {
  Q_OBJECT

 public:
  TfrmMainForm(TSettings& settings, TfrmEngineWnd& engine);
  ~TfrmMainForm() override;

  bool ExitRequested() const { return exitRequested_; }

  int WMAppQueryId() override;
  void WMAppExit() override;
  void WMAppRestart(bool allUsers) override;
  void WMCopyData(const std::string& data) override;
  void ActivateInstance() override;
  void WMEndSession();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // After every language change the caption is the application name, two blanks, the version.
  void smLanguageChangeLanguage();

  TSettings& settings_;
  TfrmEngineWnd& engine_;
  bool exitRequested_ = false;
  // Made last, once every part exists.
  std::optional<LanguageComponent> smLanguage_;
};

}  // namespace tunevale
