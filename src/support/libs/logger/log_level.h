#pragma once

#include <QString>

// Severity of a record, in ascending order. Nothing in the system logs at fatal; it has a label so
// that every level has one.
enum class LogLevel { trace, debug, info, warning, error, fatal };

inline QString logLevelLabel(LogLevel level) {
    switch (level) {
    case LogLevel::trace:
        return QStringLiteral("[T]");
    case LogLevel::debug:
        return QStringLiteral("[D]");
    case LogLevel::info:
        return QStringLiteral("[I]");
    case LogLevel::warning:
        return QStringLiteral("[W]");
    case LogLevel::error:
        return QStringLiteral("[E]");
    case LogLevel::fatal:
        return QStringLiteral("[FATAL]");
    }
    return {};
}
