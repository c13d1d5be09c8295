#pragma once

#include <QString>
#include <functional>

// The process's own console (standard error), where the pipeline reports its own troubles so that
// they never loop back into the logger.
namespace ProcessConsole {
using Sink = std::function<void(const QString& line)>;

// Writes one line followed by a line break.
void print(const QString& line);

// Redirects the console (tests); an empty sink restores standard error. Returns the previous sink.
Sink setSink(Sink sink);
} // namespace ProcessConsole
