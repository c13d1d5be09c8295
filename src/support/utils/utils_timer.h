#pragma once

#include <chrono>
#include <functional>
#include <memory>

class QTimer;

// A restartable periodic timer on the UI event loop. The first tick comes one duration after
// start; every tick hands the timer itself to the callback, which may cancel or restart it.
class UtilsTimer {
public:
    using Callback = std::function<void(UtilsTimer&)>;

    UtilsTimer(std::chrono::milliseconds duration, Callback callback);
    ~UtilsTimer();
    UtilsTimer(const UtilsTimer&) = delete;
    UtilsTimer& operator=(const UtilsTimer&) = delete;

    // Built and started at once, as the registry hands timers out.
    static std::shared_ptr<UtilsTimer> create(std::chrono::milliseconds duration, Callback callback);

    // Stops a running timer, then starts it again from now.
    void start();
    void cancel();
    bool isActive() const;
    std::chrono::milliseconds duration() const { return duration_; }

private:
    std::chrono::milliseconds duration_;
    Callback callback_;
    QTimer* timer_ = nullptr;
};
