/*
 * Provides timers and a coroutine sleep on two clocks, one driven by QTimer and one moved by hand.
 * On each clock, singleShot and periodic both go through arm(), which returns a handle to cancel
 * or query the timer. sleep() is built on singleShot alone, so it works the same on either clock.
 * The manual clock keeps its timers in entries_, and advance() repeatedly takes the earliest due
 * one from nextDue(), moves the time to it and runs its callback.
 */
#include "support/tools/tools_clock.h"

#include <QTimer>
#include <algorithm>
#include <coroutine>

namespace {
// Suspends a coroutine on a clock timer; a coroutine destroyed while asleep disarms its timer, so
// the timer never resumes a dead frame.
class SleepAwaiter {
public:
    SleepAwaiter(ToolsClock& clock, ToolsClock::Duration duration)
        : clock_(clock)
        , duration_(duration) {}
    // Moving timer_ out leaves the source with a null handle, so its destructor does not cancel
    // the sleep that the new object now owns.
    SleepAwaiter(SleepAwaiter&& other) noexcept
        : clock_(other.clock_)
        , duration_(other.duration_)
        , timer_(std::move(other.timer_)) {}
    SleepAwaiter& operator=(SleepAwaiter&&) = delete;
    // Also runs after a normal wake-up, when the one-shot timer has already fired and cancelling
    // it changes nothing.
    ~SleepAwaiter() {
        if (timer_)
            timer_->cancel();
    }

    // Even a zero duration suspends and is resumed by the timer, not inline.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        timer_ = clock_.singleShot(duration_, nullptr, [handle] { handle.resume(); });
    }
    void await_resume() noexcept {}

private:
    ToolsClock& clock_;
    ToolsClock::Duration duration_;
    std::shared_ptr<ToolsClock::Timer> timer_;
};

// The QPointer turns null when the QTimer is deleted, by its parent or after firing once, so a
// handle kept longer reports inactive and its cancel() does nothing.
class SystemTimer : public ToolsClock::Timer {
public:
    explicit SystemTimer(QTimer* timer)
        : timer_(timer) {}

    void cancel() override {
        if (timer_) {
            timer_->stop();
            timer_->deleteLater();
        }
    }
    bool isActive() const override { return timer_ && timer_->isActive(); }

private:
    QPointer<QTimer> timer_;
};
} // namespace

QCoro::Task<> ToolsClock::sleep(Duration duration) {
    co_await SleepAwaiter(*this, duration);
}

QDateTime ToolsClockSystem::now() const {
    return QDateTime::currentDateTime();
}

std::shared_ptr<ToolsClock::Timer> ToolsClockSystem::singleShot(Duration duration, QObject* context,
                                                                Callback callback) {
    return arm(duration, true, context, std::move(callback));
}

std::shared_ptr<ToolsClock::Timer> ToolsClockSystem::periodic(Duration period, QObject* context,
                                                              Callback callback) {
    return arm(period, false, context, std::move(callback));
}

std::shared_ptr<ToolsClock::Timer> ToolsClockSystem::arm(Duration duration, bool singleShot, QObject* context,
                                                         Callback callback) {
    // A timer parented to its context is destroyed with it and so never fires into a dead owner.
    auto* timer = new QTimer(context ? context : &root_);
    timer->setSingleShot(singleShot);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, singleShot, callback = std::move(callback)] {
        // deleteLater() waits for the event loop, so the timer is still alive while the callback
        // below runs.
        if (singleShot)
            timer->deleteLater();
        // A copy: the callback may cancel this timer, which must not destroy the running closure.
        const Callback run = callback;
        run();
    });
    // A negative duration is raised to 0, which fires on a coming pass of the event loop.
    timer->start(std::max<Duration::rep>(0, duration.count()));
    return std::make_shared<SystemTimer>(timer);
}

struct ToolsClockManual::Entry : ToolsClock::Timer {
    std::int64_t dueMs = 0;
    // Breaks ties between equal due times: the lower number fires first.
    std::uint64_t sequence = 0;
    Duration period{0}; // zero for a one-shot timer
    // Tells a timer armed without a context from one whose context has been destroyed; the
    // QPointer is null in both cases.
    bool hasContext = false;
    QPointer<QObject> context;
    Callback callback;
    bool active = true;

    void cancel() override { active = false; }
    bool isActive() const override { return active && (!hasContext || context); }
};

ToolsClockManual::ToolsClockManual(QDateTime start)
    : nowMs_(start.toMSecsSinceEpoch()) {}

QDateTime ToolsClockManual::now() const {
    return QDateTime::fromMSecsSinceEpoch(nowMs_);
}

std::shared_ptr<ToolsClock::Timer> ToolsClockManual::singleShot(Duration duration, QObject* context,
                                                                Callback callback) {
    return arm(duration, Duration{0}, context, std::move(callback));
}

std::shared_ptr<ToolsClock::Timer> ToolsClockManual::periodic(Duration period, QObject* context,
                                                              Callback callback) {
    // A zero period would fire forever within one advance.
    const Duration step = std::max(period, Duration{1});
    // The step is both the first delay and the period, so the first run comes one period from now.
    return arm(step, step, context, std::move(callback));
}

std::shared_ptr<ToolsClock::Timer> ToolsClockManual::arm(Duration duration, Duration period, QObject* context,
                                                         Callback callback) {
    auto entry = std::make_shared<Entry>();
    entry->dueMs = nowMs_ + std::max<Duration::rep>(0, duration.count());
    entry->sequence = nextSequence_++;
    entry->period = period;
    entry->hasContext = context != nullptr;
    entry->context = context;
    entry->callback = std::move(callback);
    entries_.push_back(entry);
    return entry;
}

// Picks the active entry with the earliest due time no later than the limit, or null if there is
// none. With entries due at 100 (sequence 0), 100 (sequence 2) and 50 (sequence 3), the one at 50
// wins, then sequence 0, then 2.
std::shared_ptr<ToolsClockManual::Entry> ToolsClockManual::nextDue(std::int64_t limitMs) const {
    std::shared_ptr<Entry> best;
    for (const auto& entry : entries_) {
        if (!entry->isActive() || entry->dueMs > limitMs)
            continue;
        if (!best || entry->dueMs < best->dueMs ||
            (entry->dueMs == best->dueMs && entry->sequence < best->sequence))
            best = entry;
    }
    return best;
}

void ToolsClockManual::advance(Duration duration) {
    const std::int64_t target = nowMs_ + std::max<Duration::rep>(0, duration.count());
    // The search starts afresh on each turn, so callbacks may arm or cancel timers freely. From
    // time 0, advance(100) with a 30 ms periodic timer fires at 30, 60 and 90, stops because 120
    // is past the target, and leaves the time at 100.
    while (auto entry = nextDue(target)) {
        nowMs_ = std::max(nowMs_, entry->dueMs);
        if (entry->period.count() > 0) {
            // Rescheduled before the callback runs, so a cancel() from inside it still holds. The
            // new sequence places this timer behind those already armed for the same moment.
            entry->dueMs += entry->period.count();
            entry->sequence = nextSequence_++;
        } else {
            // Marked inactive before the callback, so a nested advance() cannot fire it again.
            entry->active = false;
        }
        const Callback run = entry->callback;
        run();
    }
    // A callback may itself call advance() and pass this target: if advance(10) runs a callback at
    // 5 that advances by 20, the time is already 25 and must not fall back to 10.
    nowMs_ = std::max(nowMs_, target);
    dropInactive();
}

int ToolsClockManual::pendingCount() const {
    // Cancelled entries and those with a destroyed context stay in the vector until an advance()
    // ends, so its size would count too many.
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& entry) { return entry->isActive(); }));
}

std::optional<ToolsClock::Duration> ToolsClockManual::nextDueIn() const {
    // The largest limit admits every active entry, however far away it is.
    auto entry = nextDue(INT64_MAX);
    if (!entry)
        return std::nullopt;
    return Duration{entry->dueMs - nowMs_};
}

void ToolsClockManual::dropInactive() {
    std::erase_if(entries_, [](const auto& entry) { return !entry->isActive(); });
}
