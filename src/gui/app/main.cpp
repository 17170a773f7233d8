/*
 * Starts the windowed program. --help and --version are answered without a window. When a site is
 * given, its constants are loaded first. RunProgramEntry then decides whether this process becomes
 * the running instance. If it does, the callback builds, in order, the Qt application, the engine,
 * the main window, the desktop services, the end-of-session watcher and the instance server. It
 * then runs the event loop and tears them down in reverse, with the engine last. The settings stay
 * open from InitSettings to DoneSettings around all of this.
 */
#include <unistd.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/engine_wnd.h"
#include "app/instance_server.h"
#include "app/own_service.h"
#include "app/program_entry.h"
#include "app/program_folders.h"
#include "app/restart.h"
#include "app/site_constants.h"
#include "gui/app/end_session_watcher.h"
#include "gui/app/logging.h"
#include "gui/app/qt_dispatcher.h"
#include "gui/app/start_refusal.h"
#include "gui/app/web_engine_setup.h"
#include "gui/desktop/app_id.h"
#include "gui/desktop/window_desktop.h"
#include "gui/forms/main_form.h"
#include "gui/forms/qt_message_box_view.h"

using namespace tunevale;

namespace {

constexpr const char* kUsage =
    "Usage: tunevale [--site URL] [-s | -r] [-autorun] [FILE]\n"
    "\n"
    "Tunevale finds songs on a video site and saves them as MP3 or AAC files with tags.\n"
    "One instance runs at a time; a second start brings it to the front and ends.\n"
    "\n"
    "  --site URL    use the services of a stand-in site (tunevale-site) at URL; the\n"
    "                environment variable TUNEVALE_SITE does the same. Without it, the\n"
    "                tunevale-site beside the program serves through yt-dlp, shared by\n"
    "                this user's programs\n"
    "  -s, /s        ask the running instance to exit; start nothing\n"
    "  -r, /r        restart: ask the running instance to exit, wait 2 s, then start\n"
    "  -autorun      start with the main window hidden in the tray\n"
    "  FILE          a second start hands its first parameter to the running instance\n"
    "  --version     print the version of Tunevale\n"
    "  --help        show this text\n"
    "\n"
    "Without a window: tunevale-cli --help\n";

// The name must match a whole parameter exactly, at any position: "--help" counts, but "--help=1"
// does not.
bool HasParam(const std::vector<std::string>& params, std::string_view name) {
  return std::find(params.begin(), params.end(), name) != params.end();
}

}  // namespace

int main(int argc, char** argv) {
  // argv[0], the program's own path, is left out of the parameters.
  std::vector<std::string> params(argv + 1, argv + argc);
  // Answered before anything else: no window, no instance lock, no request to a site.
  if (HasParam(params, "--help")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  KeepStartArguments(params);
  InitSettings(DefaultSettingsFolders());
  // --version needs the settings for its text, so it is checked after InitSettings and closes them
  // itself before returning.
  if (HasParam(params, "--version")) {
    std::printf("%s\n", Settings()->AppVer().c_str());
    DoneSettings();
    return 0;
  }
  const std::string site = TakeSiteOption(params);
  if (!site.empty()) {
    // A site that fails to load does not stop the start. The failure goes to standard error and
    // into the settings, and the program keeps its own constants.
    if (const Status loaded = LoadSiteConstants(*Settings(), site); !loaded) {
      std::fprintf(stderr,
                   "tunevale: the services of %s cannot be used (%s); going on with "
                   "the program's own constants.\n",
                   site.c_str(), loaded.error.c_str());
      Settings()->SetSiteFailure("The services of " + site + " cannot be used: " + loaded.error);
    }
  }

  // Set when the browser engine refuses to run; the exit code is then 1, whatever RunProgramEntry
  // returns.
  bool refused = false;
  const int exitCode = RunProgramEntry(
      params, *Settings(),
      [&](const StartSwitches& switches, const InstanceChannel& channel) {
        // Checked before any QApplication exists, because ShowStartRefusal makes its own.
        if (const std::string refusal = WebEngineRefusal(::geteuid() == 0); !refusal.empty()) {
          ShowStartRefusal(argc, argv, refusal);
          refused = true;
          return;
        }
        // Must run before the QApplication is constructed.
        PrepareWebEngine();
        QApplication app(argc, argv);
        // The program goes on running with no window shown, as when -autorun starts it hidden.
        QApplication::setQuitOnLastWindowClosed(false);
        QGuiApplication::setDesktopFileName(QString::fromLatin1(kAppId));
        QtDispatcher dispatcher(&app);
        QtMessageBoxView messageBoxView;
        // Made before the main window, which takes it, and kept alive until after the inner block
        // has destroyed that window.
        TfrmEngineWnd engine(*Settings(), messageBoxView, dispatcher);
        SetEngineWnd(&engine);
        // The engine has chosen the settings' scope, which the yt-dlp settings come from.
        OwnService service;
        // The program's own service is started only when no site was given. A failure to start it
        // is printed, but the window still opens.
        if (site.empty()) service = OwnService::UseWhenNeeded(*Settings());
        if (!service.Failure().empty())
          std::fprintf(stderr, "tunevale: %s\n", service.Failure().c_str());
        {
          TfrmMainForm mainForm(*Settings(), engine, dispatcher);
          // From here on, message boxes are owned by the main window.
          messageBoxView.SetOwner(&mainForm);
          const auto desktop = AttachDesktopServices(engine, mainForm);
          // Set up before the instance can be found, so that no end of the
          // session can slip in between.
          EndSessionWatcher endSession;
          QObject::connect(&endSession, &EndSessionWatcher::sessionEnding, &mainForm,
                           &TfrmMainForm::WMEndSession);
          // Created last, once the main window can answer a second start's requests.
          InstanceServer server(channel.socketPath, dispatcher, mainForm);
          if (server.Listening()) qCDebug(lcInstance, "listening");
          if (switches.autorun) {
            mainForm.StartHidden();
          } else {
            mainForm.show();
          }
          // When exec returns, the block ends and destroys the server, the watcher, the desktop
          // services and the main window, in reverse order of creation.
          QApplication::exec();
        }
        // The main window is gone; the engine goes last.
        SetEngineWnd(nullptr);
      },
      [&](const std::string& reason) { ShowStartRefusal(argc, argv, reason); });

  DoneSettings();
  return refused ? 1 : exitCode;
}
