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
  // The three page views show the program's own pages: one renderer serves them all for the
  // memory of two more.
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (!flags.contains("--renderer-process-limit")) {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --renderer-process-limit=1").trimmed());
  }
}

}  // namespace tunevale
