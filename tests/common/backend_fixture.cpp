#include "common/backend_fixture.h"

#include "app/api/auth_rest_client.h"
#include "app/api/payloads_rest_client.h"
#include "app/api/terminals_rest_client.h"
#include "app/services/service_auth.h"
#include "common/await_task.h"
#include "configs/config.h"
#include "support/app/service_registry.h"
#include "support/libs/error_reporting/sentry_error_reporter.h"
#include "support/libs/rest/http_client.h"
#include "support/tools/json_exact.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QUuid>

void BackendFixture::SetUp() {
    AppFixture::SetUp();
    password = QUuid::createUuid().toString(QUuid::Id128).left(18);
    backend.account.password = password;
    if (withTls()) {
        QString certificate;
        QString key;
        makeCertificate(certificate, key);
        if (HasFatalFailure())
            return;
        ASSERT_NE(backend.start(0, certificate, key), 0);
    } else {
        ASSERT_NE(backend.start(), 0);
    }
    configure();
}

void BackendFixture::configure() {
    auto& registry = ServiceRegistry::instance();
    config = std::make_shared<Config>();
    const QString base = backend.baseUrl();
    for (const char* key : {"terminals_url", "payloads_url", "auth_url"})
        config->setValue(QString::fromLatin1(key), base);
    config->setValue(QStringLiteral("auth_client_id"), QStringLiteral("services-cli"));
    config->setValue(QStringLiteral("service_account_password"), password);
    config->setValue(QStringLiteral("error_reporting_dsn"),
                     QString(base).replace(QLatin1String("://"), QLatin1String("://dsnpublickey42@")) + "/7");
    registry.registerSingleton<Config>(config);

    alerts = std::make_shared<RecordingAlerts>();
    registry.registerSingleton<AlertPresenter>(alerts);
    registry.registerSingleton<ProgressOverlay>(std::make_shared<RecordingProgress>());
    reporter = std::make_shared<SentryErrorReporter>();
    ErrorReporterOptions options;
    options.dsn = config->errorReportingDsn();
    reporter->init(options, {});
    registry.registerSingleton<ErrorReporter>(reporter);
    registry.registerLazySingleton<ServiceAuth>([] { return std::make_shared<ServiceAuth>(); });
    registry.registerLazySingleton<AuthRestClient>([] { return std::make_shared<AuthRestClient>(); });
    registry.registerLazySingleton<TerminalsRestClient>(
        [] { return std::make_shared<TerminalsRestClient>(); });
    registry.registerLazySingleton<PayloadsRestClient>([] { return std::make_shared<PayloadsRestClient>(); });
}

void BackendFixture::TearDown() {
    if (reporter)
        flushReports();
    HttpClient::setAdditionalCaCertificates({});
    AppFixture::TearDown();
}

void BackendFixture::makeCertificate(QString& certificate, QString& key) {
    certificate = certificateDir.filePath(QStringLiteral("cert.pem"));
    key = certificateDir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                   "-keyout", key, "-out", certificate, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1"});
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    QFile file(certificate);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    HttpClient::setAdditionalCaCertificates(QSslCertificate::fromData(file.readAll(), QSsl::Pem));
}

void BackendFixture::signIn() {
    test::await(di<ServiceAuth>()->getNewToken(false));
}

void BackendFixture::flushReports() {
    test::await(reporter->flush());
}

bool BackendFixture::leaked(const QString& secret) const {
    if (logged(secret))
        return true;
    for (const auto& event : backend.reportedEvents())
        if (QString::fromStdString(JsonExact::dump(event)).contains(secret))
            return true;
    return false;
}
