#pragma once

#include <QLoggingCategory>

// The program's trace lines (state changes, destructor traces, timings).
// Off by default so the terminal stays quiet; turn them on with
// QT_LOGGING_RULES='zeltora.debug=true'. Warnings and errors do not use it.
Q_DECLARE_LOGGING_CATEGORY(lcZeltora)
