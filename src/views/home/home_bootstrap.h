#pragma once

#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>

class QString;

// The home screen's start-up check: pairs and connects the display to its terminal (token, then
// connect, then subscribe) and retries through a self-pressing alert until it succeeds or the link
// is operational by other means.
class HomeBootstrap {
public:
    // isMounted tells whether the screen is still shown.
    explicit HomeBootstrap(std::function<bool()> isMounted);
    ~HomeBootstrap();

    QCoro::Task<> checkConfig();
    // True when the link already delivers contexts; then the subscription timer is restarted.
    bool skipBootstrapErrorIfOperational();

private:
    // Reports a failed step; shows the retry alert unless the link is operational.
    void onStepFailed(const QString& logText, const std::exception_ptr& error);
    void showRetryAlert(const QString& errorText);

    std::function<bool()> isMounted_;
    // Tells the retry alert's press whether this bootstrap still exists.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
