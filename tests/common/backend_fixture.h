#pragma once

#include "common/app_fixture.h"
#include "fake_backend/fake_backend.h"
#include "support/libs/rest/feedback.h"

#include <QPair>
#include <memory>

class Config;
class SentryErrorReporter;

// Error displays that remember what they were asked to show.
class RecordingAlerts : public AlertPresenter {
public:
    void showErrorToast(const QString& text) override { toasts << text; }
    void showErrorAlert(const QString& message, const QString& debugMessage) override {
        alerts << QPair<QString, QString>(message, debugMessage);
    }
    QStringList toasts;
    QList<QPair<QString, QString>> alerts;
};

// The application's registry with the backend clients pointed at an in-process fake backend on
// 127.0.0.1, the real error reporter sending to the backend's intake, and recording error displays.
class BackendFixture : public AppFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // When true the backend serves HTTPS with a certificate made for this test and trusted by the
    // clients (verification stays on).
    virtual bool withTls() const { return false; }
    // Fetches a token the backend accepts and holds it in ServiceAuth.
    void signIn();
    // Waits until the error reporter has delivered everything it was given.
    void flushReports();
    // Any cached log line or reported event containing the text.
    bool leaked(const QString& secret) const;

    FakeBackend backend;
    std::shared_ptr<Config> config;
    std::shared_ptr<RecordingAlerts> alerts;
    std::shared_ptr<SentryErrorReporter> reporter;
    QString password;
    QTemporaryDir certificateDir;

private:
    void makeCertificate(QString& certificate, QString& key);
    void configure();
};
