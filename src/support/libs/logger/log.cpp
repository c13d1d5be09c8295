// Interim implementation: replaced by the full pipeline.
#include "support/libs/logger/log.h"

#include <cstdio>

LogError::LogError(const std::exception_ptr& error) : set_(true) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text_ = QString::fromUtf8(e.what());
    } catch (...) {
        text_ = QStringLiteral("unknown error");
    }
}

static void emitLine(const char* label, const QString& message) {
    std::fprintf(stderr, "%s %s\n", label, message.toUtf8().constData());
}

QString callerTagFromFunctionName(const char* functionName) { return QString::fromUtf8(functionName); }

void logT(const QString& m, std::source_location) { emitLine("[T]", m); }
void logD(const QString& m, std::source_location) { emitLine("[D]", m); }
void logI(const QString& m, std::source_location) { emitLine("[I]", m); }
void logW(const QString& m, std::source_location) { emitLine("[W]", m); }
void logE(const QString& m, const LogError& e, std::source_location) {
    emitLine("[E]", e.isSet() ? m + "  ERROR: " + e.text() : m);
}

namespace TaggedLogger {
void info(Logger&, const QString& tag, const QString& message) { emitLine("[I]", tag + " " + message); }
void error(Logger&, const QString& tag, const QString& message, const LogError& e) {
    emitLine("[E]", tag + " " + message + (e.isSet() ? "  ERROR: " + e.text() : QString()));
}
} // namespace TaggedLogger
