#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

#include "app/engine_wnd.h"
#include "app/instance_server.h"
#include "app/program_entry.h"
#include "app/program_folders.h"
#include "app/site_constants.h"
#include "gui/app/end_session_watcher.h"
#include "gui/app/logging.h"
#include "gui/app/qt_dispatcher.h"
#include "gui/app/web_engine_setup.h"
#include "gui/forms/main_form.h"
#include "gui/forms/qt_message_box_view.h"

using namespace tunevale;

int main(int argc, char** argv) {
  std::vector<std::string> params(argv + 1, argv + argc);
  InitSettings(DefaultSettingsFolders());
  if (const std::string site = TakeSiteOption(params); !site.empty()) {
    if (const Status loaded = LoadSiteConstants(*Settings(), site); !loaded) {
      std::fprintf(stderr,
                   "tunevale: the services of %s cannot be used (%s); going on with "
                   "the program's own constants.\n",
                   site.c_str(), loaded.error.c_str());
    }
  }

  RunProgramEntry(params, *Settings(),
                  [&](const StartSwitches& switches, const InstanceChannel& channel) {
                    PrepareWebEngine();
                    QApplication app(argc, argv);
                    QApplication::setQuitOnLastWindowClosed(false);
                    QtDispatcher dispatcher(&app);
                    QtMessageBoxView messageBoxView;
                    TfrmEngineWnd engine(*Settings(), messageBoxView, dispatcher);
                    SetEngineWnd(&engine);
                    {
                      TfrmMainForm mainForm(*Settings(), engine, dispatcher);
                      // Set up before the instance can be found, so that no end of the
                      // session can slip in between.
                      EndSessionWatcher endSession;
                      QObject::connect(&endSession, &EndSessionWatcher::sessionEnding, &mainForm,
                                       &TfrmMainForm::WMEndSession);
                      InstanceServer server(channel.socketPath, dispatcher, mainForm);
                      if (server.Listening()) qCDebug(lcInstance, "listening");
                      if (switches.autorun) {
                        mainForm.StartHidden();
                      } else {
                        mainForm.show();
                      }
                      QApplication::exec();
                      engine.MainFormDestroy();
                    }
                    // The main window is gone; the engine goes last.
                    SetEngineWnd(nullptr);
                  });

  DoneSettings();
  return 0;
}
