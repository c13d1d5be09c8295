/*
 * Builds Sentry events and posts them over HTTP without making the caller wait. init() parses the
 * DSN, and captures do nothing while there is no usable one, though breadcrumbs are still
 * collected. An exception is wrapped as an event; each event is merged with default fields and the
 * recent breadcrumbs, scrubbed of secrets and then sent. Sends in flight are counted, and flush()
 * waits for that count to reach zero.
 */
#include "support/libs/error_reporting/sentry_error_reporter.h"

#include "support/libs/logger/logger_tools.h"
#include "support/libs/rest/credential_mask.h"
#include "support/libs/rest/plain_http.h"
#include "support/tools/tools_async.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QSysInfo>
#include <QUuid>

using nlohmann::ordered_json;

namespace {
constexpr size_t kMaxBreadcrumbs = 30;

// Case is ignored. The header names must match whole, the last three words match anywhere:
// "accessToken" is secret, "cookie_policy" is not.
bool isSecretKey(const std::string& key) {
    const QString name = QString::fromStdString(key).toLower();
    return name == QLatin1String("authorization") || name == QLatin1String("proxy-authorization") ||
           name == QLatin1String("cookie") || name == QLatin1String("set-cookie") ||
           name == QLatin1String("x-sentry-auth") || name.contains(QLatin1String("password")) ||
           name.contains(QLatin1String("token")) || name.contains(QLatin1String("secret"));
}

// Removes secret fields at any depth and masks secrets inside texts.
ordered_json scrub(const ordered_json& value, const QString& dsnKey) {
    if (value.is_object()) {
        ordered_json clean = ordered_json::object();
        for (const auto& [key, item] : value.items()) {
            // The whole value is replaced, nested objects and arrays included, without looking
            // inside.
            if (isSecretKey(key))
                clean[key] = LoggerTools::credentialPlaceholder.toStdString();
            else
                clean[key] = scrub(item, dsnKey);
        }
        return clean;
    }
    if (value.is_array()) {
        ordered_json clean = ordered_json::array();
        for (const auto& item : value)
            clean.push_back(scrub(item, dsnKey));
        return clean;
    }
    if (value.is_string()) {
        QString text = CredentialMask::maskText(QString::fromStdString(value.get<std::string>()));
        // Replacing an empty string would insert the placeholder between all the characters, hence
        // the check.
        if (!dsnKey.isEmpty())
            text.replace(dsnKey, LoggerTools::credentialPlaceholder);
        return text.toStdString();
    }
    return value;
}
} // namespace

std::optional<SentryDsn> SentryDsn::parse(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) ||
        url.userName().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    QString path = url.path();
    while (path.endsWith('/'))
        path.chop(1);
    // "/relay/42" gives the prefix "/relay" and project "42"; "/42" gives an empty prefix. An
    // empty path has no slash, so the project is empty and the text is rejected.
    const int slash = path.lastIndexOf('/');
    const QString project = path.mid(slash + 1);
    if (project.isEmpty())
        return std::nullopt;
    SentryDsn dsn;
    dsn.scheme = url.scheme();
    dsn.publicKey = url.userName();
    dsn.host = url.host();
    // -1 when the text names no port; storeUrl() hands that back to QUrl, which then leaves the
    // port out.
    dsn.port = url.port();
    dsn.pathPrefix = slash > 0 ? path.left(slash) : QString();
    dsn.projectId = project;
    return dsn;
}

QUrl SentryDsn::storeUrl() const {
    QUrl url;
    url.setScheme(scheme);
    url.setHost(host);
    url.setPort(port);
    // The prefix "/relay" and project "42" give "/relay/api/42/store/".
    url.setPath(pathPrefix + "/api/" + projectId + "/store/");
    return url;
}

QByteArray SentryDsn::authHeader() const {
    return "Sentry sentry_version=7, sentry_client=guest-screen/" GUEST_SCREEN_VERSION ", sentry_key=" +
           publicKey.toUtf8();
}

void SentryErrorReporter::init(const ErrorReporterOptions& options, std::function<void()> appRunner) {
    // Dropped first, so a repeated init() with a blank or unusable DSN turns reporting off.
    dsn_.reset();
    if (!options.dsn.trimmed().isEmpty()) {
        dsn_ = SentryDsn::parse(options.dsn);
        if (!dsn_)
            logW("The error-reporting endpoint is not usable; errors are not reported");
    }
    // Runs whatever became of the DSN: the user interface must start without reporting too.
    if (appRunner)
        appRunner();
}

void SentryErrorReporter::captureException(const LogError& error, const QString& stackTrace) {
    if (!dsn_)
        return;
    ordered_json exception = {{"type", "Error"}, {"value", error.text().toStdString()}};
    captureEvent({{"exception", {{"values", ordered_json::array({exception})}}}}, stackTrace);
}

void SentryErrorReporter::captureEvent(const ordered_json& event, const QString& stackTrace) {
    if (!dsn_)
        return;
    try {
        // The event is prepared before this call returns, so it carries the breadcrumbs as they
        // stand now; later ones do not join it.
        fireAndForget(send(prepareEvent(event, stackTrace)));
    } catch (...) {
        // Reporting never fails its caller.
    }
}

void SentryErrorReporter::addBreadcrumb(const ordered_json& breadcrumb) {
    ordered_json entry = breadcrumb;
    if (!entry.contains("timestamp"))
        entry["timestamp"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    breadcrumbs_.push_back(std::move(entry));
    // The 31st entry pushes out the oldest, which bounds both the memory used and the size of an
    // event.
    while (breadcrumbs_.size() > kMaxBreadcrumbs)
        breadcrumbs_.pop_front();
}

ordered_json SentryErrorReporter::prepareEvent(ordered_json event, const QString& stackTrace) const {
    // Anything but an object cannot be merged by key and is treated as an event without fields.
    if (!event.is_object())
        event = ordered_json::object();
    ordered_json full = {
        {"event_id", QUuid::createUuid().toString(QUuid::Id128).toStdString()},
        {"timestamp", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()},
        {"platform", "native"},
        {"level", "error"},
        {"release", "guest-screen@" GUEST_SCREEN_VERSION},
        {"contexts",
         {{"os",
           {{"name", QSysInfo::productType().toStdString()},
            {"version", QSysInfo::productVersion().toStdString()}}}}},
    };
    // The caller's fields win over the defaults, "level" and "event_id" included. Contexts are
    // merged by name instead: an "app" context joins "os", while the caller's own "os" replaces
    // the default one whole.
    for (const auto& [key, value] : event.items()) {
        if (key == "contexts" && value.is_object())
            full["contexts"].update(value);
        else
            full[key] = value;
    }
    if (!stackTrace.isEmpty())
        full["extra"]["stack_trace"] = stackTrace.toStdString();
    if (!breadcrumbs_.empty())
        full["breadcrumbs"] = {{"values", ordered_json(breadcrumbs_)}};
    // Scrubbing comes last so that it also covers the caller's fields, the stack trace and the
    // breadcrumbs.
    return scrub(full, dsn_ ? dsn_->publicKey : QString());
}

QCoro::Task<> SentryErrorReporter::flush() {
    // The count is checked again after each wake-up, since a new send may have started in the
    // meantime.
    while (inFlight_ > 0)
        co_await qCoro(this, &SentryErrorReporter::idle);
}

QCoro::Task<> SentryErrorReporter::send(ordered_json event) {
    // Requires a parsed DSN; captureEvent() checks for it before calling.
    const SentryDsn dsn = *dsn_;
    QMap<QString, QString> headers;
    headers.insert(QString::fromLatin1("X-Sentry-Auth"), QString::fromUtf8(dsn.authHeader()));
    // Counted before the first suspension, so a flush() right after a capture already waits for
    // this send.
    ++inFlight_;
    try {
        const auto result =
            co_await PlainHttp::post(dsn.storeUrl(), std::move(event), headers, std::chrono::seconds(30));
        if (result.statusCode < 200 || result.statusCode >= 300)
            logW("The error-reporting service refused an event: code[" + QString::number(result.statusCode) +
                 "]");
    } catch (const std::exception& error) {
        logW("An error report could not be sent: " +
             CredentialMask::maskText(QString::fromUtf8(error.what())));
    }
    // Reached after a refusal or a failed post as well, otherwise flush() would wait forever. With
    // two sends in flight, only the second to finish emits the signal.
    if (--inFlight_ == 0)
        Q_EMIT idle();
}
