/*
 * Builds a timed record, filters it, formats it and passes it to the output; failures at any step
 * end on ProcessConsole.
 */
#include "support/libs/logger/logger.h"

#include "support/libs/logger/process_console.h"

void Logger::log(LogLevel level, const QString& message, const LogError& error) {
    try {
        LogEvent event{level, message, error, std::chrono::system_clock::now()};
        if (!filter_.shouldLog(event))
            return;
        // Braced initialisers run left to right, so the printer reads the event before it is moved
        // away; the member order of OutputEvent matters here.
        OutputEvent outputEvent{printer_.log(event), std::move(event)};
        if (output_)
            output_->output(outputEvent);
    } catch (const std::exception& e) {
        ProcessConsole::print(QStringLiteral("Error while writing a log record: ") +
                              QString::fromUtf8(e.what()));
    } catch (...) {
        ProcessConsole::print(QStringLiteral("Error while writing a log record: unknown error"));
    }
}
