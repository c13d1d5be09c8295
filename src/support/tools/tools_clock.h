#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The one source of "now" and of timers for services that run on long timers (the terminal link).
// The system clock runs on QTimer; tests install ToolsClockManual and move time forward themselves
// instead of waiting for it.
class ToolsClock {
public:
    using Duration = std::chrono::milliseconds;
    using Callback = std::function<void()>;

    // A pending timer. Dropping the handle leaves the timer armed; cancel() disarms it for good.
    class Timer {
    public:
        virtual ~Timer() = default;
        virtual void cancel() = 0;
        virtual bool isActive() const = 0;
    };

    virtual ~ToolsClock() = default;

    // Local time.
    virtual QDateTime now() const = 0;

    // Runs the callback once after the duration. With a context the timer dies with it, so a
    // callback never reaches a destroyed owner.
    virtual std::shared_ptr<Timer> singleShot(Duration duration, QObject* context, Callback callback) = 0;

    // Runs the callback every period, the first time one period from now.
    virtual std::shared_ptr<Timer> periodic(Duration period, QObject* context, Callback callback) = 0;

    // Resumes the awaiting coroutine after the duration (on the thread that owns the clock).
    QCoro::Task<> sleep(Duration duration);
};

// Real time on the UI event loop.
class ToolsClockSystem : public ToolsClock {
public:
    QDateTime now() const override;
    std::shared_ptr<Timer> singleShot(Duration duration, QObject* context, Callback callback) override;
    std::shared_ptr<Timer> periodic(Duration period, QObject* context, Callback callback) override;

private:
    std::shared_ptr<Timer> arm(Duration duration, bool singleShot, QObject* context, Callback callback);

    // Parent of timers armed without a context, so none outlives the clock.
    QObject root_;
};

// Time that moves only when told to. advance() fires every timer that falls due, in order of due
// time (then of arming), on the calling thread, with now() showing each timer's due time while its
// callback runs; timers armed by those callbacks fire too when they fall due in the same advance.
class ToolsClockManual : public ToolsClock {
public:
    explicit ToolsClockManual(QDateTime start = QDateTime(QDate(2024, 3, 1), QTime(10, 0)));

    QDateTime now() const override;
    std::shared_ptr<Timer> singleShot(Duration duration, QObject* context, Callback callback) override;
    std::shared_ptr<Timer> periodic(Duration period, QObject* context, Callback callback) override;

    void advance(Duration duration);

    // Armed timers, and how far away the earliest of them is.
    int pendingCount() const;
    std::optional<Duration> nextDueIn() const;

private:
    struct Entry;
    std::shared_ptr<Timer> arm(Duration duration, Duration period, QObject* context, Callback callback);
    std::shared_ptr<Entry> nextDue(std::int64_t limitMs) const;
    void dropInactive();

    std::int64_t nowMs_;
    std::uint64_t nextSequence_ = 0;
    std::vector<std::shared_ptr<Entry>> entries_;
};
