#pragma once

#include "support/app/service_registry.h"
#include "support/libs/logger/limited_console_output.h"
#include "support/libs/logger/limited_file_output.h"
#include "support/libs/logger/process_console.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Keeps every record it receives.
class RecordingOutput : public LogOutput {
public:
    void output(const OutputEvent& event) override { events.push_back(event); }

    QStringList lines() const {
        QStringList all;
        for (const auto& event : events)
            all += event.lines;
        return all;
    }

    std::vector<OutputEvent> events;
};

// A clean registry, the documents directory in a temporary folder and the process console
// captured, restored afterwards.
class LoggerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(documents.isValid());
        ServiceRegistry::instance().reset();
        previousProvider = LimitedFileOutput::setDocumentsDirProvider([this] { return documents.path(); });
        previousSink = ProcessConsole::setSink([this](const QString& line) { console.append(line); });
    }

    void TearDown() override {
        ServiceRegistry::instance().reset();
        LimitedFileOutput::setDocumentsDirProvider(previousProvider);
        ProcessConsole::setSink(previousSink);
    }

    QString logFilePath() const { return documents.filePath(QStringLiteral("app_logs.txt")); }

    QStringList cachedLines() const {
        QStringList lines;
        for (const auto& event : di<LimitedConsoleOutput>()->getCash())
            lines += event.lines;
        return lines;
    }

    QTemporaryDir documents;
    QStringList console;

private:
    LimitedFileOutput::DocumentsDirProvider previousProvider;
    ProcessConsole::Sink previousSink;
};

// A record whose single line is `text`.
inline OutputEvent outputEventWithLine(const QString& text) {
    OutputEvent event;
    event.lines = {text};
    event.origin.message = text;
    return event;
}

// The part of a printed line after "<time stamp> ".
inline QString withoutTimeStamp(const QString& line) {
    return line.section(' ', 2);
}
