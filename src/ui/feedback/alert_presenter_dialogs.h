#pragma once

#include "support/libs/rest/feedback.h"

#include <functional>
#include <memory>

// The error displays drawn over the application window: an error toast, an error alert and the
// one self-retrying alert.
class AlertPresenterDialogs : public AlertPresenter {
public:
    // `isLinkOperational` lets the retry alert close by itself once the link works again; without
    // it the alert waits for its press.
    explicit AlertPresenterDialogs(std::function<bool()> isLinkOperational = {})
        : isLinkOperational_(std::move(isLinkOperational)) {}

    void showErrorToast(const QString& text) override;
    void showErrorAlert(const QString& message, const QString& debugMessage) override;
    bool showRetryAlert(const QString& debugMessage, std::function<void()> onRetry,
                        std::function<void()> onClosed) override;

    bool isRetryAlertShown() const { return retry_ != nullptr; }

private:
    struct RetryAlert;
    std::function<bool()> isLinkOperational_;
    std::shared_ptr<RetryAlert> retry_;
};
