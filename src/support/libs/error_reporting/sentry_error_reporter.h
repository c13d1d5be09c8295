#pragma once

#include "support/libs/error_reporting/error_reporter.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <deque>
#include <optional>

// The parts of an error-reporting endpoint "scheme://publicKey@host[:port][/path]/project".
struct SentryDsn {
    QString scheme;
    QString publicKey; // secret enough: never logged, never put into an event
    QString host;
    int port = -1;
    QString pathPrefix;
    QString projectId;

    static std::optional<SentryDsn> parse(const QString& dsn);
    // Where events are posted: "<scheme>://<host>[:port]<path>/api/<project>/store/".
    QUrl storeUrl() const;
    // The authentication header value that carries the public key.
    QByteArray authHeader() const;
};

// Reports errors to a Sentry-compatible service. With an endpoint configured each report is sent
// as a JSON event in the background; with none (or an unusable one) nothing is sent. Events carry
// no credentials: Authorization headers, passwords, tokens and the endpoint's key are removed.
class SentryErrorReporter : public QObject, public ErrorReporter {
    Q_OBJECT
public:
    void init(const ErrorReporterOptions& options, std::function<void()> appRunner) override;
    void captureException(const LogError& error, const QString& stackTrace = {}) override;
    void captureEvent(const nlohmann::ordered_json& event, const QString& stackTrace = {}) override;
    void addBreadcrumb(const nlohmann::ordered_json& breadcrumb) override;

    bool isEnabled() const { return dsn_.has_value(); }
    int sendsInFlight() const { return inFlight_; }
    // Completes once no event is on its way any more.
    QCoro::Task<> flush();

    // The event as it would be sent: completed with the common fields and stripped of secrets.
    nlohmann::ordered_json prepareEvent(nlohmann::ordered_json event, const QString& stackTrace) const;

Q_SIGNALS:
    void idle();

private:
    QCoro::Task<> send(nlohmann::ordered_json event);

    std::optional<SentryDsn> dsn_;
    std::deque<nlohmann::ordered_json> breadcrumbs_;
    int inFlight_ = 0;
};
