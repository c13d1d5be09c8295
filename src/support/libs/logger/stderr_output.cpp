/*
 * Passes an event's lines to ProcessConsole one by one, in their list order.
 */
#include "support/libs/logger/stderr_output.h"

#include "support/libs/logger/process_console.h"

void StderrOutput::output(const OutputEvent& event) {
    for (const QString& line : event.lines)
        ProcessConsole::print(line);
}
