#include "gui/app/web_engine_setup.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QtGlobal>

#include "gui/widgets/page_scheme.h"

namespace tunevale {

void PrepareWebEngine() {
  RegisterPageCommandScheme();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // On Linux the engine tells a screen reader nothing of a page's content unless asked to.
  if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY")) {
    qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
  }
  // The pages are small local documents: drawn in software they need no OpenGL, whose start-up
  // and driver cost more time and memory than the whole window. Either can be set otherwise.
  if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) {
    qputenv("QT_XCB_GL_INTEGRATION", "none");
  }
  // The three page views show the program's own pages: one renderer serves them all for the
  // memory of two more.
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (!flags.contains("--renderer-process-limit")) {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --renderer-process-limit=1").trimmed());
  }
}

}  // namespace tunevale
