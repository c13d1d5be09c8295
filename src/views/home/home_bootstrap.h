#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>

class QString;

// The home screen's start-up check: an unpaired display asks for a pairing code; a paired one
// connects to its terminal (ServiceTerminals::connectAtStart) and retries through a self-pressing
// alert until it succeeds or the link is operational by other means.
class HomeBootstrap {
public:
    // isMounted tells whether the screen is still shown.
    explicit HomeBootstrap(std::function<bool()> isMounted);
    ~HomeBootstrap();

    QCoro::Task<> checkConfig();

private:
    void showRetryAlert(const QString& errorText);

    std::function<bool()> isMounted_;
    // Tells the retry alert's press whether this bootstrap still exists.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
