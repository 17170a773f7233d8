#include "gui/app/web_engine_setup.h"

#include <QCoreApplication>

#include "gui/widgets/page_scheme.h"

namespace tunevale {

void PrepareWebEngine() {
  RegisterPageCommandScheme();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

}  // namespace tunevale
