/*
 * Defines the three categories; each enables info messages and above by default.
 */
#include "gui/app/logging.h"

Q_LOGGING_CATEGORY(lcInstance, "tunevale.instance", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDownload, "tunevale.download", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStart, "tunevale.start", QtInfoMsg)
