/*
 * Reports a refused start on standard error. When some display is configured, it also shows the
 * reason in a modal warning box, run by a short-lived QApplication of its own. An end-of-session
 * watcher rejects that box on SIGTERM. WebEngineRefusal decides the refusal for root, from the
 * effective user and the sandbox switches in the environment.
 */
#include "gui/app/start_refusal.h"

#include <QApplication>
#include <QMessageBox>

#include "app/program_entry.h"
#include "gui/app/end_session_watcher.h"
#include "gui/i18n/qt_text.h"

namespace tunevale {

namespace {

// Only checks that one of these variables is set; when none is set, the box is skipped and only
// the line on standard error remains.
bool SomeDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace

void ShowStartRefusal(int& argc, char** argv, const std::string& reason) {
  TellOnStandardError(reason);
  if (!SomeDisplay()) return;
  QApplication app(argc, argv);
  EndSessionWatcher endSession;
  QMessageBox box(QMessageBox::Warning, "Tunevale", ToQString("Tunevale cannot start: " + reason),
                  QMessageBox::Ok);
  box.setObjectName("dlgStartRefusal");
  // Plain text, so a reason containing markup characters is shown as written.
  box.setTextFormat(Qt::PlainText);
  QObject::connect(&endSession, &EndSessionWatcher::sessionEnding, &box, &QMessageBox::reject);
  box.exec();
}

std::string WebEngineRefusal(bool runsAsRoot) {
  // Either opt-out clears the refusal: QTWEBENGINE_DISABLE_SANDBOX set to any non-empty value, or
  // --no-sandbox anywhere in the Chromium flags.
  if (!runsAsRoot || !qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") ||
      qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox")) {
    return {};
  }
  return "it was started as root, and its browser engine refuses to show pages as root. Start "
         "it as your own user, or set QTWEBENGINE_DISABLE_SANDBOX=1 to run it as root without "
         "the browser's sandbox.";
}

}  // namespace tunevale
