#pragma once

#include "support/libs/logger/log.h"
#include "support/libs/logger/log_level.h"

#include <QStringList>
#include <chrono>

// One record as the logging calls hand it to the logger.
struct LogEvent {
    LogLevel level = LogLevel::info;
    QString message;
    LogError error;
    std::chrono::system_clock::time_point time = std::chrono::system_clock::now();
};

// The printed lines of one record plus the record itself, for outputs that need the raw level,
// message or time.
struct OutputEvent {
    QStringList lines;
    LogEvent origin;
};
