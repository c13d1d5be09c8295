#pragma once

#include "support/libs/logger/log_event.h"

// Formats a record as one line: local time stamp, level label, message and any attached error.
class SupportPrinter {
public:
    QStringList log(const LogEvent& event) const;

    // "YYYY-MM-DD HH:MM:SS.mmm", plus three microsecond digits when they are not all zero.
    static QString formatTime(std::chrono::system_clock::time_point time);
};
