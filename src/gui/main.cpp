/*
 * Starts the program. It loads the settings and lets RunProgramEntry act on the command line. In
 * its callback it runs the Qt interface: the main form, an instance server serving later starts,
 * and a session-end watcher.
 */
#include <QApplication>

#include <string>
#include <vector>

#include "app/instance_server.h"
#include "app/program_entry.h"
#include "app/program_folders.h"
#include "end_session_watcher.h"
#include "logging.h"
#include "main_form.h"
#include "qt_dispatcher.h"

using namespace tunevale;

int main(int argc, char** argv) {
  // argv[0], the program path, is left out.
  const std::vector<std::string> params(argv + 1, argv + argc);
  InitSettings(DefaultSettingsFolders());

  RunProgramEntry(params, *Settings(),
                  [&](const StartSwitches& switches, const InstanceChannel& channel) {
                    QApplication app(argc, argv);
                    // Closing the last window does not end the event loop; the main form's
                    // closeEvent calls quit itself.
                    QApplication::setQuitOnLastWindowClosed(false);
                    QtDispatcher dispatcher(&app);
                    TfrmMainForm mainForm(*Settings());
                    // The server uses the dispatcher and the main form, so it is made after them
                    // and destroyed before them.
                    InstanceServer server(channel.socketPath, dispatcher, mainForm);
                    if (server.Listening()) qCDebug(lcInstance, "listening");
                    EndSessionWatcher endSession;
                    QObject::connect(&endSession, &EndSessionWatcher::sessionEnding, &mainForm,
                                     &TfrmMainForm::WMEndSession);
                    // An autorun start keeps the window hidden.
                    if (!switches.autorun) mainForm.show();
                    QApplication::exec();
                  });

  DoneSettings();
  return 0;
}
