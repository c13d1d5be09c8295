/*
 * Checks a repeating timer that ticks on the Qt event loop and hands itself to its callback. The
 * tests count ticks in a captured variable and run the loop either until enough have come or for a
 * fixed time to show that no more do. Outside those two helpers the loop stands still, so the
 * count cannot change between checks.
 */
#include "support/utils/utils_timer.h"

#include <QCoroTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
// Runs the event loop until the condition holds or the generous limit passes; the limit only
// keeps a broken timer from hanging the suite.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5s) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    poll.start(1ms);
    loop.exec();
    // Asked once more after the loop ends, so running into the limit returns false unless the
    // condition has come true meanwhile.
    return condition();
}

void runEventLoopFor(std::chrono::milliseconds duration) {
    QCoro::waitFor(QCoro::sleepFor(duration));
}
} // namespace

TEST(UtilsTimerTest, TicksPeriodicallyUntilCancelledAndRestarts) {
    int ticks = 0;
    UtilsTimer* seen = nullptr;
    auto timer = UtilsTimer::create(5ms, [&](UtilsTimer& self) {
        ++ticks;
        seen = &self;
    });
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(ticks, 0) << "the first tick waits one duration";

    ASSERT_TRUE(waitUntil([&] { return ticks >= 3; }));
    EXPECT_EQ(seen, timer.get());

    timer->cancel();
    EXPECT_FALSE(timer->isActive());
    const int atCancel = ticks;
    // Ten periods of 5 ms, enough for a timer that is still running to give itself away.
    runEventLoopFor(50ms);
    EXPECT_EQ(ticks, atCancel);

    timer->start();
    EXPECT_TRUE(waitUntil([&] { return ticks >= atCancel + 2; }));
}

TEST(UtilsTimerTest, RestartingKeepsASingleTimerAndCallbackMayCancel) {
    int ticks = 0;
    UtilsTimer timer(5ms, [&](UtilsTimer& self) {
        ++ticks;
        self.cancel();
    });
    timer.start();
    timer.start();
    timer.start();
    ASSERT_TRUE(waitUntil([&] { return ticks >= 1; }));
    runEventLoopFor(50ms);
    EXPECT_EQ(ticks, 1) << "a restart must replace the running timer, not add one";
    EXPECT_FALSE(timer.isActive());
}

TEST(UtilsTimerTest, OwnerMayDropTheTimerFromItsOwnTick) {
    int ticks = 0;
    std::shared_ptr<UtilsTimer> timer;
    timer = UtilsTimer::create(5ms, [&](UtilsTimer&) {
        ++ticks;
        // Drops the test's only reference while the callback is still running, so the timer must
        // survive to the end of its own tick.
        timer.reset();
    });
    ASSERT_TRUE(waitUntil([&] { return timer == nullptr; }));
    runEventLoopFor(30ms);
    EXPECT_EQ(ticks, 1);
}
