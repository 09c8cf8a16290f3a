#include "DebugLog.h"

// Named "zeltora" so that the rule "zeltora.debug=true" (category, then the
// message type) turns its debug lines on.
Q_LOGGING_CATEGORY(lcZeltora, "zeltora", QtInfoMsg)
