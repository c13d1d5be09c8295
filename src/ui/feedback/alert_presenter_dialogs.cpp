/*
 * Shows errors as toasts or alerts and lets several failed operations share one retry alert.
 * retry_ holds the callbacks of the alert now up; further calls to showRetryAlert() join it. A
 * press and the end of the alert's show() both lead to finish(), which takes effect once.
 */
#include "ui/feedback/alert_presenter_dialogs.h"

#include "support/app/service_registry.h"
#include "support/libs/logger/log.h"
#include "support/tools/tools_async.h"
#include "ui/dialogs/tools_navigator.h"
#include "ui/dialogs/widget_alert.h"
#include "ui/feedback/tools_flushbar.h"

#include <vector>

// The retry alert on screen and everyone waiting for it.
struct AlertPresenterDialogs::RetryAlert {
    // Run on a press only, whereas onClosed runs however the alert ends.
    std::vector<std::function<void()>> onRetry;
    std::vector<std::function<void()>> onClosed;
    bool finished = false;

    // Runs the closing callbacks once, whether the alert was pressed or closed itself.
    void finish(AlertPresenterDialogs& presenter, const std::shared_ptr<RetryAlert>& self) {
        if (finished)
            return;
        finished = true;
        // Cleared before the callbacks run, so that one which fails again opens a new alert
        // instead of joining this finished one. The comparison protects a newer alert's state.
        if (presenter.retry_ == self)
            presenter.retry_.reset();
        for (const auto& closed : std::exchange(onClosed, {}))
            if (closed)
                closed();
    }
};

void AlertPresenterDialogs::showErrorToast(const QString& text) {
    if (!text.isEmpty())
        di<ToolsFlushbar>()->showError(text);
}

void AlertPresenterDialogs::showErrorAlert(const QString& message, const QString& debugMessage) {
    // Without a root window the error is dropped.
    if (!di<ToolsNavigator>()->root())
        return;
    WidgetAlert::Options options;
    options.isError = true;
    options.message = message;
    options.debugMessage = debugMessage;
    auto* alert = new WidgetAlert(QString(), std::move(options));
    // The alert is a parameter, not a capture: a coroutine keeps its parameters, while the
    // temporary lambda is gone at its first suspension.
    fireAndForget([](WidgetAlert* alert) -> QCoro::Task<> { co_await alert->show(nullptr); }(alert));
}

bool AlertPresenterDialogs::showRetryAlert(const QString& debugMessage, std::function<void()> onRetry,
                                           std::function<void()> onClosed) {
    if (retry_) {
        // A second failure while the alert is up: no second alert, the same press retries both.
        logI(QStringLiteral("Retry alert already shown, the new retry joins it"));
        retry_->onRetry.push_back(std::move(onRetry));
        retry_->onClosed.push_back(std::move(onClosed));
        return true;
    }
    // On false the callbacks are not kept, and neither will run.
    if (!di<ToolsNavigator>()->root())
        return false;
    auto retry = std::make_shared<RetryAlert>();
    retry->onRetry.push_back(std::move(onRetry));
    retry->onClosed.push_back(std::move(onClosed));
    retry_ = retry;
    // The presenter is a registry singleton and outlives every alert.
    auto* alert = WidgetAlert::errorRetry(
        debugMessage,
        [this, retry] {
            // Closing callbacks run before the retries, and retry_ is free by then. If show()
            // completed first, this call does nothing and the retries still run.
            retry->finish(*this, retry);
            for (const auto& action : std::exchange(retry->onRetry, {}))
                if (action)
                    action();
        },
        isLinkOperational_);
    fireAndForget([](AlertPresenterDialogs* presenter, WidgetAlert* alert,
                     std::shared_ptr<RetryAlert> retry) -> QCoro::Task<> {
        try {
            co_await alert->show(nullptr, false);
        } catch (...) {
            // Without this a failed show would leave retry_ set, and later retries would join an
            // alert that is gone.
            retry->finish(*presenter, retry);
            throw;
        }
        // Covers the alert closing without a press, when the link works again; the retries are
        // then not run.
        retry->finish(*presenter, retry);
    }(this, alert, retry));
    return true;
}
