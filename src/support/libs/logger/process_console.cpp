/*
 * Sends each line to the installed sink, or to standard error when there is none.
 */
#include "support/libs/logger/process_console.h"

#include <cstdio>

namespace ProcessConsole {
namespace {
// Created on first use, so printing works even during static initialisation.
Sink& currentSink() {
    static Sink sink;
    return sink;
}
} // namespace

void print(const QString& line) {
    if (const Sink& sink = currentSink()) {
        sink(line);
        return;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

Sink setSink(Sink sink) {
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}
} // namespace ProcessConsole
