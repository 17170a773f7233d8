#pragma once

#include <QLoggingCategory>

// Trace of the requests between instances; enable with
// QT_LOGGING_RULES="tunevale.instance.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcInstance)
// Downloads the window could not queue, and what a made file lacks.
Q_DECLARE_LOGGING_CATEGORY(lcDownload)
// When the window is first on the screen, for measuring start-up; enable with
// QT_LOGGING_RULES="tunevale.start.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcStart)
