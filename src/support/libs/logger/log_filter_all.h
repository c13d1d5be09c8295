#pragma once

#include "support/libs/logger/log_event.h"

// Every record is kept, at every level and in every build.
class LogFilterAll {
public:
    bool shouldLog(const LogEvent&) const { return true; }
};
