/*
 * Checks a clock that both tells the time and runs timers, in a manual form that moves only
 * through advance and a system form driven by the Qt event loop. With the manual clock, due
 * callbacks run inside advance and note the clock's time, so one list of labels records both order
 * and moment.
 */
#include "support/tools/tools_clock.h"

#include "common/await_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
const QDateTime start(QDate(2024, 3, 1), QTime(10, 0));

// Seconds since the start, as a label of when a callback ran.
QString at(const ToolsClock& clock) {
    return QString::number(start.secsTo(clock.now()));
}
} // namespace

TEST(ToolsClockManualTest, AdvanceFiresDueTimersInOrderWithTheirOwnTime) {
    ToolsClockManual clock(start);
    QStringList fired;
    clock.singleShot(3s, nullptr, [&] { fired << "three@" + at(clock); });
    clock.periodic(2s, nullptr, [&] { fired << "tick@" + at(clock); });
    clock.singleShot(2s, nullptr, [&] {
        fired << "two@" + at(clock);
        // Armed from a callback and due within the same advance: fires in it.
        clock.singleShot(1s, nullptr, [&] { fired << "nested@" + at(clock); });
    });
    auto cancelled = clock.singleShot(1s, nullptr, [&] { fired << "cancelled"; });
    cancelled->cancel();
    EXPECT_FALSE(cancelled->isActive());

    // Stops 1 ms short of the earliest live timer, at 2 s. The next step brings the total to
    // exactly 4 s.
    clock.advance(1999ms);
    EXPECT_TRUE(fired.isEmpty());

    // At 2 s the tick and "two" run, and "two" arms "nested" for 3 s, behind "three", which was
    // armed earlier. The second tick falls on the end point itself, so a timer due exactly then
    // still fires.
    clock.advance(2001ms);
    // Equal due times run in the order they were armed; the periodic timer re-arms after itself.
    EXPECT_EQ(fired, (QStringList{"tick@2", "two@2", "three@3", "nested@3", "tick@4"}));
    EXPECT_EQ(clock.now(), start.addSecs(4));
    EXPECT_EQ(clock.pendingCount(), 1);
    // The last tick was at 4 s, so the next is due at 6 s.
    EXPECT_EQ(clock.nextDueIn(), std::optional<ToolsClock::Duration>(2s));
}

TEST(ToolsClockManualTest, TimerDiesWithItsContext) {
    ToolsClockManual clock(start);
    int fired = 0;
    auto context = std::make_unique<QObject>();
    auto timer = clock.periodic(1s, context.get(), [&] { ++fired; });
    clock.advance(1s);
    context.reset();
    EXPECT_FALSE(timer->isActive());
    // A living timer would tick five more times here.
    clock.advance(5s);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(ToolsClockManualTest, SleepResumesWhenTimeIsAdvanced) {
    ToolsClockManual clock(start);
    QStringList steps;
    // The suspended coroutine reaches its captures through this lambda object, so sleeper must
    // stay alive until the task has finished.
    auto sleeper = [&]() -> QCoro::Task<> {
        steps << "before";
        co_await clock.sleep(90s);
        steps << "after@" + at(clock);
    };
    auto task = sleeper();
    EXPECT_EQ(steps, QStringList{"before"});
    clock.advance(89s);
    EXPECT_EQ(steps, QStringList{"before"});
    clock.advance(1s);
    EXPECT_EQ(steps, (QStringList{"before", "after@90"}));
    test::await(std::move(task));
}

TEST(ToolsClockSystemTest, RunsOnTheEventLoopAndCancels) {
    ToolsClockSystem clock;
    QStringList fired;
    clock.singleShot(0ms, nullptr, [&] { fired << "once"; });
    auto cancelled = clock.singleShot(0ms, nullptr, [&] { fired << "cancelled"; });
    cancelled->cancel();
    // Declared before it is assigned so that the callback can cancel the timer through this
    // variable.
    std::shared_ptr<ToolsClock::Timer> periodic;
    periodic = clock.periodic(1ms, nullptr, [&] {
        fired << "tick";
        if (fired.count("tick") == 2)
            periodic->cancel();
    });
    test::await(clock.sleep(20ms));
    // Bounded wait for the loop to deliver; nothing here depends on how fast it is.
    QElapsedTimer bound;
    bound.start();
    while (fired.count("tick") < 2 && bound.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    EXPECT_EQ(fired.count("once"), 1);
    EXPECT_EQ(fired.count("cancelled"), 0);
    // More than two ticks would mean that cancelling from inside the callback did not stop the
    // timer.
    EXPECT_EQ(fired.count("tick"), 2);
    EXPECT_FALSE(periodic->isActive());
}
