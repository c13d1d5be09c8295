/*
 * Prefixes each trace line, adds the error when one is attached, and hands the result to a single
 * shared sink, or to the process console while that sink is empty.
 */
#include "app/services/amqp/amqp_dev_log.h"

#include "support/libs/logger/process_console.h"

namespace AmqpDevLog {
namespace {
Sink& currentSink() {
    static Sink sink;
    return sink;
}
} // namespace

void write(const QString& message, const LogError& error) {
    QString line = QStringLiteral("[AMQP] ") + message;
    if (error.isSet())
        line += QStringLiteral("  ERROR: ") + error.text();
    if (const Sink& sink = currentSink()) {
        sink(line);
        return;
    }
    ProcessConsole::print(line);
}

Sink setSink(Sink sink) {
    // Moved out first, because the assignment below replaces whatever the shared sink still holds.
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}
} // namespace AmqpDevLog
