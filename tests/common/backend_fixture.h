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
    struct RetryAlert {
        QString debugMessage;
        std::function<void()> onRetry;
        std::function<void()> onClosed;
    };

    void showErrorToast(const QString& text) override { toasts << text; }
    void showErrorAlert(const QString& message, const QString& debugMessage) override {
        alerts << QPair<QString, QString>(message, debugMessage);
    }
    bool showRetryAlert(const QString& debugMessage, std::function<void()> onRetry,
                        std::function<void()> onClosed) override {
        if (!hasScreen)
            return false;
        retryAlerts << RetryAlert{debugMessage, std::move(onRetry), std::move(onClosed)};
        return true;
    }
    // Presses the repeat button of the latest retry alert, as it does by itself after 10 s.
    void pressRetry() {
        const RetryAlert alert = retryAlerts.last();
        if (alert.onClosed)
            alert.onClosed();
        if (alert.onRetry)
            alert.onRetry();
    }

    // False: no window to show a retry alert on (before the first screen, for instance).
    bool hasScreen = true;
    QStringList toasts;
    QList<QPair<QString, QString>> alerts;
    QList<RetryAlert> retryAlerts;
};

// A progress overlay that only counts its holders.
class RecordingProgress : public ProgressOverlay {
public:
    QString show(bool, std::function<void()>) override {
        ++shown;
        return QString::number(shown);
    }
    QCoro::Task<> hide(QString) override {
        ++hidden;
        co_return;
    }
    int shown = 0;
    int hidden = 0;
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
