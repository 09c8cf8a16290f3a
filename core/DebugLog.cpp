#include "DebugLog.h"

Q_LOGGING_CATEGORY(lcZeltora, "zeltora.debug", QtInfoMsg)
