#include "e2e/e2e_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <unistd.h>
#include <vector>

using namespace e2e;

namespace {
const QString applied = QStringLiteral("Применяем app context");

// The example contexts in turn: an order being rung up, a long one, its payment, the closed order,
// the idle show and a terminal with no order.
const char* const cycle[] = {"open_order", "large_order", "payment", "closed_order", "idle", "no_order"};

constexpr qint64 publishEveryMs = 200;
constexpr qint64 dropEveryMs = 2 * 60 * 1000;
constexpr qint64 sampleEveryMs = 30 * 1000;
constexpr qint64 warmUpMs = 2 * 60 * 1000;
// Growth allowed from the end of the warm-up to the last quarter of the run.
constexpr int extraFds = 2;
constexpr int extraThreads = 2;
constexpr double rssGrowth = 0.10;

// What a process holds at one moment, with the run's counters at that moment.
struct Figures {
    qint64 atMs = 0;
    qint64 rssKb = 0;
    qint64 fds = 0;
    qint64 threads = 0;
    qint64 published = 0;
    qint64 applied = 0;
    int drops = 0;
};

// VmRSS and Threads from /proc/PID/status and the entries of /proc/PID/fd; nothing once the process
// is gone.
std::optional<Figures> processFigures(qint64 pid) {
    if (pid <= 0)
        return std::nullopt;
    const std::string dir = "/proc/" + std::to_string(pid);
    std::ifstream status(dir + "/status");
    if (!status)
        return std::nullopt;
    Figures figures;
    bool rss = false;
    bool threads = false;
    for (std::string line; std::getline(status, line);) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "VmRSS:")
            rss = bool(fields >> figures.rssKb);
        else if (key == "Threads:")
            threads = bool(fields >> figures.threads);
    }
    std::error_code error;
    for (std::filesystem::directory_iterator it(dir + "/fd", error), end; !error && it != end;
         it.increment(error))
        ++figures.fds;
    if (!rss || !threads || error)
        return std::nullopt;
    return figures;
}

QString clockText(qint64 ms) {
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void print(const QString& text) {
    std::cout << "[soak] " << text.toStdString() << std::endl;
}

// Runs the event loop for the time (the display's output keeps being read meanwhile).
void runEventsFor(qint64 ms) {
    if (ms <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(int(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

qint64 median(std::vector<qint64> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The run's length in milliseconds: SOAK_MINUTES (fractions allowed), 30 minutes by default.
qint64 soakLength() {
    bool ok = false;
    const double minutes = qEnvironmentVariable("SOAK_MINUTES").toDouble(&ok);
    return qint64((ok && minutes > 0 ? minutes : 30.0) * 60 * 1000);
}
} // namespace

// Long runs of the real display; disabled in the normal suite (scripts/soak.sh runs it).
class SoakE2E : public GuestScreenE2E {};

// The display paired on the local broker gets a context every 200 ms, cycling through the examples,
// and the broker drops its connection every 2 minutes, for SOAK_MINUTES. Every 30 s the display's
// resident memory, open descriptors and threads are printed with the contexts published and
// applied. At the end the display still runs, has applied the last context (published after the
// last drop), and neither memory (by more than 10 %) nor descriptors or threads (by more than 2)
// grew from the end of the warm-up (2 minutes) to the last quarter of the run (its median).
TEST_F(SoakE2E, DISABLED_DisplayStaysSteadyUnderAContextEvery200MsAndABrokerDropEvery2Minutes) {
    if (!hasProgram("rabbitmqctl") || !broker::controlAnswers())
        GTEST_SKIP() << "rabbitmqctl cannot reach the broker (run as root, as scripts/soak.sh does)";
    const qint64 total = soakLength();
    const qint64 lastQuarterFrom = total * 3 / 4;
    // A run too short for the usual warm-up compares its last quarter with its middle.
    const qint64 warmUp = warmUpMs < lastQuarterFrom ? warmUpMs : total / 2;

    // The log of a long run grows by tens of megabytes: it goes to a file, not into memory.
    spoolLog({applied});
    ASSERT_FALSE(HasFatalFailure());
    startPaired();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<Json> contexts;
    for (const char* name : cycle)
        contexts.push_back(exampleContext(QString::fromLatin1(name)));

    QElapsedTimer clock;
    clock.start();
    std::vector<Figures> samples;
    qint64 published = 0;
    qint64 publishedAtLastDrop = 0;
    int drops = 0;
    int dropsStarted = 0;
    std::future<bool> drop;
    const auto sample = [&] {
        std::optional<Figures> figures = processFigures(displayPid());
        if (!figures)
            return false;
        figures->atMs = clock.elapsed();
        figures->published = published;
        figures->applied = spooledCount(applied);
        figures->drops = drops;
        samples.push_back(*figures);
        print(QStringLiteral("%1  rss %2 kB  fds %3  threads %4  published %5  applied %6  drops %7")
                  .arg(clockText(figures->atMs))
                  .arg(figures->rssKb)
                  .arg(figures->fds)
                  .arg(figures->threads)
                  .arg(figures->published)
                  .arg(figures->applied)
                  .arg(figures->drops));
        return true;
    };
    // rabbitmqctl takes seconds: the drop runs beside the loop, which keeps publishing and reading
    // the display's log meanwhile.
    const auto finishDrop = [&] {
        if (drop.get()) {
            ++drops;
            publishedAtLastDrop = published;
        }
    };

    bool alive = sample();
    qint64 nextSample = sampleEveryMs;
    qint64 nextDrop = dropEveryMs;
    qint64 nextPublish = 0;
    bool warmUpSampled = false;
    while (alive && !HasFatalFailure() && clock.elapsed() < total) {
        const qint64 now = clock.elapsed();
        // The end of the warm-up is sampled too, also when it falls between the 30-second marks.
        if (now >= nextSample || (!warmUpSampled && now >= warmUp)) {
            alive = sample();
            warmUpSampled = warmUpSampled || now >= warmUp;
            if (now >= nextSample)
                nextSample += sampleEveryMs;
        }
        if (now >= nextDrop && !drop.valid()) {
            ++dropsStarted;
            nextDrop += dropEveryMs;
            drop = std::async(std::launch::async, [queue = queue] {
                const std::optional<broker::Connection> connection = broker::consumerOf(queue);
                return connection && broker::closeConnection(connection->pid);
            });
        }
        if (drop.valid() && drop.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            finishDrop();
        if (now >= nextPublish) {
            publishContext(contexts[published % contexts.size()]);
            ++published;
            // A late publish moves the schedule on rather than catching up in a burst.
            nextPublish = std::max(nextPublish + publishEveryMs, clock.elapsed());
        }
        runEventsFor(std::min({nextPublish, nextSample, warmUpSampled ? nextSample : warmUp}) -
                     clock.elapsed());
        alive = alive && displayPid() > 0;
    }
    if (drop.valid())
        finishDrop();
    ASSERT_TRUE(alive) << "the display ended after " << clockText(clock.elapsed()).toStdString();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(drops, dropsStarted) << "the broker connection consuming the display's queue was not found";
    if (published == publishedAtLastDrop) {
        publishContext(contexts[published % contexts.size()]);
        ++published;
    }
    const QString last = applied + QStringLiteral(" createdAt[") +
                         lastPublishedAt().toString(Qt::ISODateWithMs) + QLatin1Char(']');
    EXPECT_TRUE(waitForLog(last))
        << "the last context, published after the last broker drop, was not applied: " << last.toStdString();
    ASSERT_TRUE(sample()) << "the display ended";
    screenshot(QStringLiteral("end"));

    const auto warmedUp = std::find_if(samples.begin(), samples.end(),
                                       [&](const Figures& figures) { return figures.atMs >= warmUp; });
    ASSERT_NE(warmedUp, samples.end());
    const Figures base = *warmedUp;
    std::vector<qint64> rss, fds, threads;
    for (const Figures& figures : samples)
        if (figures.atMs >= lastQuarterFrom) {
            rss.push_back(figures.rssKb);
            fds.push_back(figures.fds);
            threads.push_back(figures.threads);
        }
    const Figures& start = samples.front();
    const Figures& end = samples.back();
    const qint64 rssLimit = qint64(base.rssKb * (1.0 + rssGrowth));
    const auto row = [&](const char* name, qint64 first, qint64 warm, const std::vector<qint64>& quarter,
                         qint64 final, qint64 limit) {
        const qint64 middle = median(quarter);
        print(QStringLiteral("%1 %2 %3 %4 %5 %6 %7  %8")
                  .arg(QString::fromLatin1(name), -8)
                  .arg(first, 10)
                  .arg(warm, 10)
                  .arg(middle, 10)
                  .arg(*std::max_element(quarter.begin(), quarter.end()), 10)
                  .arg(final, 10)
                  .arg(limit, 10)
                  .arg(middle <= limit ? QStringLiteral("ok") : QStringLiteral("GREW")));
        return middle;
    };
    print(QStringLiteral("summary of %1 (warm-up until %2, last quarter from %3)")
              .arg(clockText(end.atMs), clockText(base.atMs), clockText(lastQuarterFrom)));
    print(QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
              .arg(QString(), -8)
              .arg(QStringLiteral("start"), 10)
              .arg(QStringLiteral("warm-up"), 10)
              .arg(QStringLiteral("last-q med"), 10)
              .arg(QStringLiteral("last-q max"), 10)
              .arg(QStringLiteral("end"), 10)
              .arg(QStringLiteral("limit"), 10));
    const qint64 rssMedian = row("rss kB", start.rssKb, base.rssKb, rss, end.rssKb, rssLimit);
    const qint64 fdsMedian = row("fds", start.fds, base.fds, fds, end.fds, base.fds + extraFds);
    const qint64 threadsMedian =
        row("threads", start.threads, base.threads, threads, end.threads, base.threads + extraThreads);
    const std::optional<Figures> self = processFigures(::getpid());
    print(
        QStringLiteral("contexts published %1, applied %2; broker drops %3 of %4; this test's own rss %5 kB")
            .arg(published)
            .arg(spooledCount(applied))
            .arg(drops)
            .arg(dropsStarted)
            .arg(self ? self->rssKb : -1));

    EXPECT_LE(rssMedian, rssLimit) << "resident memory grew after the warm-up";
    EXPECT_LE(fdsMedian, base.fds + extraFds) << "open descriptors grew after the warm-up";
    EXPECT_LE(threadsMedian, base.threads + extraThreads) << "threads grew after the warm-up";
}

// The memory benchmark: the display's resident memory once each example context has been on
// screen for a few seconds, in the order a shift goes through them. Printed, not judged: run it
// with scripts/bench_memory.sh.
TEST_F(SoakE2E, DISABLED_MemoryWithEachExampleOnScreen) {
    startPaired();
    ASSERT_FALSE(HasFatalFailure());
    const auto print = [](const QString& text) {
        std::cout << "[memory] " << text.toStdString() << std::endl;
    };
    const auto settleFor = [](int ms) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    };
    settleFor(3000);
    const auto first = processFigures(displayPid());
    ASSERT_TRUE(first.has_value());
    print(QStringLiteral("%1 rss %2 kB").arg(QStringLiteral("paired (open_order)"), -22).arg(first->rssKb));
    int count = logCount(applied);
    for (const char* name : cycle) {
        publishContext(exampleContext(QString::fromLatin1(name)));
        ASSERT_TRUE(waitForLog(applied, ++count)) << name;
        settleFor(3000);
        const auto figures = processFigures(displayPid());
        ASSERT_TRUE(figures.has_value()) << name;
        print(QStringLiteral("%1 rss %2 kB").arg(QString::fromLatin1(name), -22).arg(figures->rssKb));
    }
}
