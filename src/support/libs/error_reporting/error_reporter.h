#pragma once

#include "support/libs/logger/log.h"

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>

struct ErrorReporterOptions {
    QString dsn; // carries the reporting service's public key: never logged
    bool debug = false;
    double sampleRate = 1.0;
    double tracesSampleRate = 1.0;
};

// What the display asks of its error-reporting client. Reporting never changes the outcome for the
// caller and never throws.
class ErrorReporter {
public:
    virtual ~ErrorReporter() = default;

    // Starts the client; the client then starts the user interface through appRunner.
    virtual void init(const ErrorReporterOptions& options, std::function<void()> appRunner) = 0;
    virtual void captureException(const LogError& error, const QString& stackTrace = {}) = 0;
    virtual void captureEvent(const nlohmann::ordered_json& event, const QString& stackTrace = {}) = 0;
    // A trail entry (an HTTP request, for example) sent along with later events.
    virtual void addBreadcrumb(const nlohmann::ordered_json& breadcrumb) {}
};

// Sends nothing anywhere; used while no reporting endpoint is configured.
class ErrorReporterNoop : public ErrorReporter {
public:
    void init(const ErrorReporterOptions&, std::function<void()> appRunner) override {
        if (appRunner)
            appRunner();
    }
    void captureException(const LogError&, const QString&) override {}
    void captureEvent(const nlohmann::ordered_json&, const QString&) override {}
};
