#pragma once

#include "support/libs/logger/log_filter_all.h"
#include "support/libs/logger/log_output.h"
#include "support/libs/logger/support_printer.h"

#include <memory>

// Turns a level and a message into a record, prints it and hands it to its output.
class Logger {
public:
    Logger(LogFilterAll filter, SupportPrinter printer, std::shared_ptr<LogOutput> output)
        : filter_(filter)
        , printer_(printer)
        , output_(std::move(output)) {}

    // Records without a caller tag (replays, tagged calls, services that pass their own text).
    // Never throws: an output failure is reported on the process console.
    void log(LogLevel level, const QString& message, const LogError& error = {});

    const std::shared_ptr<LogOutput>& output() const { return output_; }

private:
    LogFilterAll filter_;
    SupportPrinter printer_;
    std::shared_ptr<LogOutput> output_;
};
