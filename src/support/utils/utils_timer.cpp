#include "support/utils/utils_timer.h"

#include <QTimer>

UtilsTimer::UtilsTimer(std::chrono::milliseconds duration, Callback callback)
    : duration_(duration)
    , callback_(std::move(callback))
    , timer_(new QTimer) {
    timer_->setSingleShot(false);
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
        // A copy: the callback may drop the last reference to this timer while it runs.
        const Callback callback = callback_;
        if (callback)
            callback(*this);
    });
}

UtilsTimer::~UtilsTimer() {
    timer_->stop();
    timer_->disconnect();
    // The owner may drop the last reference from inside a tick, while the QTimer is still
    // delivering its timeout: let the event loop delete it afterwards.
    timer_->deleteLater();
}

std::shared_ptr<UtilsTimer> UtilsTimer::create(std::chrono::milliseconds duration, Callback callback) {
    auto timer = std::make_shared<UtilsTimer>(duration, std::move(callback));
    timer->start();
    return timer;
}

void UtilsTimer::start() {
    // QTimer::start on a running timer stops it first, so there is never more than one.
    timer_->start(duration_);
}

void UtilsTimer::cancel() {
    timer_->stop();
}

bool UtilsTimer::isActive() const {
    return timer_->isActive();
}
