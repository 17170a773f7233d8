/*
 * Runs the GUI tests headless. The environment for the offscreen platform and the web engine is
 * set before PrepareWebEngine and the QApplication are created, then Google Test runs every test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>

#include "gui/app/web_engine_setup.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The browser engine refuses to run as root inside its sandbox.
  if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  // These flags are filled in only when unset, so flags the caller passes take precedence.
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage");
  }
  tunevale::PrepareWebEngine();
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
