#pragma once

#include "support/libs/logger/log.h"

#include <QString>
#include <functional>

// The connection keeper's own trace, kept out of the application log: lines go to the process
// console under the name "AMQP".
namespace AmqpDevLog {
using Sink = std::function<void(const QString& line)>;

// Writes "[AMQP] message", followed by "  ERROR: " and the error when one is attached.
void write(const QString& message, const LogError& error = {});

// Redirects the lines (tests); an empty sink restores the console. Returns the previous sink.
Sink setSink(Sink sink);
} // namespace AmqpDevLog
