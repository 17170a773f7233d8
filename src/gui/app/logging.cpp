#include "gui/app/logging.h"

Q_LOGGING_CATEGORY(lcInstance, "tunevale.instance", QtInfoMsg)
