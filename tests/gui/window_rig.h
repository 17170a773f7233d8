#pragma once

#include <memory>
#include <string>

#include "app/engine_wnd.h"
#include "config/settings.h"
#include "gui/app/qt_dispatcher.h"
#include "gui/forms/main_form.h"
#include "support/recording_message_box_view.h"
#include "support/site_process.h"
#include "support/temp_dir.h"

class QObject;

namespace tunevale::test {

// The main window whose tray can be taken away.
class MainFormWithTray final : public TfrmMainForm {
 public:
  using TfrmMainForm::TfrmMainForm;
  bool trayAvailable = true;

 protected:
  bool TrayAvailable() const override { return trayAvailable; }
};

// The real main window in a folder of its own: the program's data files copied into
// program/, settings in user/, and the constants of a tunevale-site of its own.
class WindowRig {
 public:
  // Whatever the folder is prepared with (skins, broken files) before the window is made.
  explicit WindowRig(const std::function<void(const std::string& programDir)>& prepare = {});
  ~WindowRig();

  const std::string& ProgramDir() const { return programDir_; }
  SiteProcess& Site() { return *site_; }
  TSettings& Settings() { return *settings_; }
  TfrmEngineWnd& Engine() { return *engine_; }
  RecordingMessageBoxView& Messages() { return messages_; }
  MainFormWithTray& Form() { return *form_; }
  // Another window on the same settings, as the next start of the program would make.
  void RemakeForm();

  template <typename Widget>
  Widget& Find(const char* name) {
    auto* widget = form_->findChild<Widget*>(name);
    if (!widget) throw std::runtime_error(std::string("no widget ") + name);
    return *widget;
  }

 private:
  TempDir dir_;
  std::string programDir_;
  std::unique_ptr<SiteProcess> site_;
  std::unique_ptr<TSettings> settings_;
  std::unique_ptr<QObject> dispatchContext_;
  std::unique_ptr<QtDispatcher> dispatcher_;
  RecordingMessageBoxView messages_;
  std::unique_ptr<TfrmEngineWnd> engine_;
  std::unique_ptr<MainFormWithTray> form_;
};

}  // namespace tunevale::test
