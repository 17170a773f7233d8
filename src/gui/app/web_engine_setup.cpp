#include "gui/app/web_engine_setup.h"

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
}

}  // namespace tunevale
