#pragma once

#include "support/libs/logger/log_output.h"

#include <QCoroTask>
#include <memory>
#include <optional>
#include <vector>

// Builds the pipeline and registers, as lazy singletons under their own types, the Logger, a fresh
// LimitedConsoleOutput and (when saveInFile) a LimitedFileOutput. The logger hands each record to
// the console cache, the file, then the additional outputs in their order; the additional outputs
// are remembered for updateLogger. With GUEST_SCREEN_LOG_STDERR=1 in the environment every line is
// also echoed to standard error.
QCoro::Task<> registerLogger(bool saveInFile, std::optional<int> maxLineLength = {},
                             std::optional<int> maxRows = {}, std::optional<double> trimFraction = {},
                             std::vector<std::shared_ptr<LogOutput>> additionalListLogOutput = {});

// Turns the log file on or off at run time. Does nothing when the file is already in that state;
// otherwise rebuilds the pipeline with the same additional outputs and replays the cached lines
// into it at info level, 10 ms apart, without blocking the event loop.
QCoro::Task<> updateLogger(bool saveInFile);
