#pragma once

#include <QMainWindow>

#include "app/instance_handlers.h"
#include "config/settings.h"

namespace tunevale {

// The main window. Closing it ends the program only once an exit was asked for; the requests
// of a second start arrive through the InstanceHandlers.
class TfrmMainForm : public QMainWindow, public InstanceHandlers {
  Q_OBJECT

 public:
  explicit TfrmMainForm(TSettings& settings);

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
  TSettings& settings_;
  bool exitRequested_ = false;
};

}  // namespace tunevale
