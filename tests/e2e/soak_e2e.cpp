#include "e2e/e2e_fixture.h"
#include "e2e/e2e_staff.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <iomanip>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <unistd.h>
#include <vector>

using namespace e2e;

namespace {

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

void printSoak(const QString& text) {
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
    spoolLog({contextApplied});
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
        figures->applied = spooledCount(contextApplied);
        figures->drops = drops;
        samples.push_back(*figures);
        printSoak(QStringLiteral("%1  rss %2 kB  fds %3  threads %4  published %5  applied %6  drops %7")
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
    const QString last = contextApplied + QStringLiteral(" createdAt[") +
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
        printSoak(QStringLiteral("%1 %2 %3 %4 %5 %6 %7  %8")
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
    printSoak(QStringLiteral("summary of %1 (warm-up until %2, last quarter from %3)")
                  .arg(clockText(end.atMs), clockText(base.atMs), clockText(lastQuarterFrom)));
    printSoak(QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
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
    printSoak(
        QStringLiteral("contexts published %1, applied %2; broker drops %3 of %4; this test's own rss %5 kB")
            .arg(published)
            .arg(spooledCount(contextApplied))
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
    printSoak(
        QStringLiteral("%1 rss %2 kB").arg(QStringLiteral("paired (open_order)"), -22).arg(first->rssKb));
    int count = logCount(contextApplied);
    for (const char* name : cycle) {
        publishContext(exampleContext(QString::fromLatin1(name)));
        ASSERT_TRUE(waitForLog(contextApplied, ++count)) << name;
        settleFor(3000);
        const auto figures = processFigures(displayPid());
        ASSERT_TRUE(figures.has_value()) << name;
        printSoak(QStringLiteral("%1 rss %2 kB").arg(QString::fromLatin1(name), -22).arg(figures->rssKb));
    }
}

namespace {
// The faults of the fault soak, one at a time.
enum class Fault { drop, heartbeatLoss, queueDeleted, connectHang, connect500, token401, unpairAndRepair };

struct FaultKind {
    Fault fault;
    const char* name;
    // How long the fault itself still holds the display once lifted, beside the back-off pauses the
    // display logs: a hanging connect call ends only with the display's 30 s HTTP time-out.
    qint64 holdsMs;
};

const FaultKind faultKinds[] = {
    {Fault::drop, "drop", 0},
    {Fault::heartbeatLoss, "heartbeat-loss", 0},
    {Fault::queueDeleted, "queue-deleted", 0},
    {Fault::connectHang, "connect-hang", 30000},
    {Fault::connect500, "connect-500", 0},
    {Fault::token401, "token-401", 0},
    {Fault::unpairAndRepair, "unpair-repair", 0},
};

constexpr qint64 publishEverySecond = 1000;
constexpr qint64 faultGapMinMs = 20000;
constexpr qint64 faultGapMaxMs = 60000;
// A display that is back may take this long beyond its back-off: the broker's channel settles for
// 2 s before the consumer starts, then the subscribe and the next context.
constexpr qint64 convergeSlackMs = 5000;
// A display that has not converged by then will not: the run stops there.
constexpr auto convergeBound = 180s;

// The back-off pauses the display announces: its full reconnect's retries, and the broker client's
// one-minute pause after a series of failed connections.
const int recoverDelaysSec[] = {2, 4, 8, 16, 32, 60};
QString recoverDelayText(int seconds) {
    return QStringLiteral("delaySec[%1]").arg(seconds);
}
const QString amqpPause = QStringLiteral("Серия попыток AMQP исчерпана");

const QString reconnectStarted = QStringLiteral("] старт: connect → rabbit → subscribe");
// How a full reconnect ends: done, failed, or dropped because its pairing was forgotten.
const QStringList reconnectEnded = {QStringLiteral("] subscribe выполнен"),
                                    QStringLiteral("] ошибка connect"), QStringLiteral("] ошибка subscribe"),
                                    QStringLiteral("] прерван: сопряжение забыто")};
const QStringList linkBroken = {
    QStringLiteral("An error occurred: "), QStringLiteral("Ошибка потока Rabbit consumer"),
    QStringLiteral("Rabbit consumer завершен"), QStringLiteral("Отключено от AMQP сервера")};

// The kinds named in SOAK_FAULTS (comma-separated, as printed), all of them when it is not set: a
// run can dwell on one fault.
std::vector<FaultKind> chosenFaultKinds() {
    const QStringList names = qEnvironmentVariable("SOAK_FAULTS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    std::vector<FaultKind> kinds;
    for (const FaultKind& kind : faultKinds)
        if (names.isEmpty() || names.contains(QString::fromLatin1(kind.name)))
            kinds.push_back(kind);
    return kinds;
}

// SOAK_SEED when set, else a fresh one: printed, so that a run's faults can be played again.
quint64 soakSeed() {
    bool ok = false;
    const quint64 seed = qEnvironmentVariable("SOAK_SEED").toULongLong(&ok);
    return ok ? seed : std::random_device{}();
}

QString secondsText(qint64 ms) {
    return QString::number(double(ms) / 1000.0, 'f', 1);
}
} // namespace

// The fault soak: a paired display behind the test's broker proxy gets a context every second
// while, every 20 to 60 s, one fault from the list hits it. After each one it must converge.
class FaultSoakE2E : public StaffE2E {
protected:
    struct Lifted {
        qint64 atMs = 0; // on the run's clock
        QDateTime at;    // what the display's log compares with "created_at"
    };

    void TearDown() override {
        publisher_.reset();
        terminals_.reset();
        StaffE2E::TearDown();
    }

    // The POS plug-in's side: a context every second, in turn or the one held for the staff; and the
    // terminals service's: the display's queue is declared again when its held connect call comes.
    void startTerminalSide() {
        for (const char* name : cycle)
            contexts_.push_back(exampleContext(QString::fromLatin1(name)));
        publisher_ = std::make_unique<QTimer>();
        publisher_->callOnTimeout([this] {
            publishContext(held_ ? *held_ : contexts_[published_ % contexts_.size()]);
            ++published_;
        });
        publisher_->start(int(publishEverySecond));
        terminals_ = std::make_unique<QTimer>();
        terminals_->callOnTimeout([this] {
            if (reopenAtConnect_ == 0 || connectCount() < reopenAtConnect_)
                return;
            reopenAtConnect_ = 0;
            EXPECT_TRUE(broker::declareQueue(queue));
            EXPECT_EQ(fake.control("POST", "/_fake/release").value("released", 0), 1);
            reopened_ = now();
        });
        terminals_->start(500);
    }

    Lifted now() const { return {clock_.elapsed(), QDateTime::currentDateTimeUtc()}; }

    // Runs a blocking call (the broker's command-line tools take seconds) beside the event loop, so
    // that contexts keep coming meanwhile.
    template <typename F> auto beside(F function) {
        auto result = std::async(std::launch::async, std::move(function));
        waitFor([&] { return result.wait_for(0s) == std::future_status::ready; }, 120s);
        return result.get();
    }
    void idleFor(qint64 ms) {
        QElapsedTimer elapsed;
        elapsed.start();
        waitFor([&] { return elapsed.elapsed() >= ms; }, std::chrono::milliseconds(ms) + 5s);
    }

    int connectCount() {
        return static_cast<int>(fake.requestsTo("PUT", "/components/guest-screen-app/connect").size());
    }
    qint64 count(const QStringList& texts) {
        qint64 sum = 0;
        for (const QString& text : texts)
            sum += linesWith(text);
        return sum;
    }
    qint64 backOffMs() {
        qint64 sum = linesWith(amqpPause) * 60000;
        for (int delay : recoverDelaysSec)
            sum += linesWith(recoverDelayText(delay)) * delay * 1000;
        return sum;
    }
    QStringList countedTexts() const {
        QStringList texts = QStringList{contextApplied, reconnectStarted, amqpPause, pairedByCode} +
                            reconnectEnded + linkBroken;
        for (int delay : recoverDelaysSec)
            texts << recoverDelayText(delay);
        return texts;
    }

    // A context published after the moment has been applied.
    bool appliedSince(const QDateTime& moment) {
        static const QRegularExpression createdAt(QStringLiteral("createdAt\\[([^\\]]+)\\]"));
        const QStringList lines = logLinesWith(contextApplied);
        for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
            const QDateTime at = QDateTime::fromString(createdAt.match(*it).captured(1), Qt::ISODateWithMs);
            if (at.isValid())
                return at >= moment;
        }
        return false;
    }
    // Converged: a context published after the fault was lifted is on screen, every full reconnect
    // the display started has ended, one connection runs through the proxy and one consumer
    // reads the queue.
    bool converged(const Lifted& lifted) {
        return appliedSince(lifted.at) && linesWith(reconnectStarted) == count(reconnectEnded) &&
               proxy->openConnections() == 1 &&
               beside([queue = queue] { return broker::consumerCount(queue); }) == 1;
    }
    // When it converged, on the run's clock (two looks in a row); nothing within the bound.
    std::optional<qint64> awaitConvergence(const Lifted& lifted) {
        std::optional<qint64> first;
        const bool done = waitFor(
            [&] {
                const qint64 look = clock_.elapsed();
                if (!converged(lifted)) {
                    first.reset();
                    return false;
                }
                if (!first) {
                    first = look;
                    return false;
                }
                return true;
            },
            convergeBound);
        return done ? first : std::nullopt;
    }

    // The fault, applied and lifted; returns when it was lifted.
    std::optional<Lifted> inject(Fault fault) {
        switch (fault) {
        case Fault::drop:
            return dropConnection() ? std::optional(now()) : std::nullopt;
        case Fault::heartbeatLoss: {
            // Silent until the display has noticed and called connect to start over.
            const qint64 broken = count(linkBroken);
            const int connects = connectCount();
            proxy->pause();
            const bool noticed =
                waitFor([&] { return count(linkBroken) > broken && connectCount() > connects; }, 90s);
            proxy->resume();
            EXPECT_TRUE(noticed) << "the display did not notice the silent broker";
            return noticed ? std::optional(now()) : std::nullopt;
        }
        case Fault::queueDeleted: {
            fake.control("POST", "/_fake/rules",
                         {{"method", "PUT"},
                          {"path", "/connect$"},
                          {"pass_through", true},
                          {"hold", true},
                          {"times", 1}});
            reopened_.reset();
            reopenAtConnect_ = connectCount() + 1;
            broker::deleteQueue(queue);
            const bool back = waitFor([&] { return reopened_.has_value(); }, 120s);
            EXPECT_TRUE(back) << "the display did not call connect after its queue went";
            return reopened_;
        }
        case Fault::connectHang:
            delayNextConnect();
            return dropConnection() ? std::optional(now()) : std::nullopt;
        case Fault::connect500:
            fake.answer("PUT", "/connect$", 500, {{"detail", "terminals service fault"}}, 3);
            return dropConnection() ? std::optional(now()) : std::nullopt;
        case Fault::token401:
            fake.control("POST", "/_fake/expire-tokens");
            fake.answer("POST", "/token$", 401, {{"error", "identity service fault"}}, 3);
            return dropConnection() ? std::optional(now()) : std::nullopt;
        case Fault::unpairAndRepair:
            return unpairAndRepair();
        }
        return std::nullopt;
    }

    // A fault may leave answers programmed that the display did not use (its broker client came back
    // by itself before every failing connect call was made): the next fault starts from none. The
    // requests recorded go too, which keeps the record small over a long run.
    void forgetFaultRules() {
        fake.control("POST", "/_fake/reset");
        servePictures();
    }

    bool dropConnection() {
        const bool dropped = beside([queue = queue] {
            const std::optional<broker::Connection> connection = broker::consumerOf(queue);
            return connection && broker::closeConnection(connection->pid);
        });
        EXPECT_TRUE(dropped) << "the broker connection consuming the display's queue was not found";
        return dropped;
    }

    // The staff need the order panel: an open order stays on screen while they unpair the display
    // and pair it again by code.
    std::optional<Lifted> unpairAndRepair() {
        held_ = contexts_.front();
        const Lifted holding = now();
        const bool onScreen = waitFor([&] { return appliedSince(holding.at); });
        EXPECT_TRUE(onScreen) << "the open order did not come";
        const qint64 subscribed = linesWith(pairedByCode);
        const bool paired = onScreen && unpairOnDebugScreen() && pairByCode(offerPairingCode());
        held_.reset();
        if (!paired)
            return std::nullopt;
        const Lifted lifted = now();
        // The status dialog that confirms the pairing is dismissed once the pairing has subscribed.
        waitFor([&] { return linesWith(pairedByCode) > subscribed; });
        tapBesideDialog();
        return lifted;
    }

    QElapsedTimer clock_;

private:
    std::vector<Json> contexts_;
    std::optional<Json> held_;
    qint64 published_ = 0;
    int reopenAtConnect_ = 0;
    std::optional<Lifted> reopened_;
    std::unique_ptr<QTimer> publisher_;
    std::unique_ptr<QTimer> terminals_;
};

// For SOAK_MINUTES (30 by default) the display gets a context every second and, every 20 to 60 s,
// one fault drawn from the list: the broker drops its connection, goes silent until the display
// notices, deletes its queue; a connect call hangs, connect answers 500, the token is refused with
// 401; the staff unpair the display and pair it again by code. After each fault the display must
// converge within the back-off pauses it announced (plus what the fault itself holds) and 5 s: the
// newest context applied, every full reconnect ended, one connection and one consumer. Its memory,
// threads and open descriptors must not grow from the end of the warm-up (2 minutes) to the last
// quarter of the run. SOAK_SEED plays a run's sequence of faults again; SOAK_FAULTS narrows the list.
TEST_F(FaultSoakE2E, DISABLED_DisplayConvergesAfterEveryFaultUnderAContextEverySecond) {
    const qint64 total = soakLength();
    const quint64 seed = soakSeed();
    printSoak(QStringLiteral("seed %1 (SOAK_SEED=%1 plays this run's faults again)").arg(seed));
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<qint64> gap(faultGapMinMs, faultGapMaxMs);
    const std::vector<FaultKind> kinds = chosenFaultKinds();
    ASSERT_FALSE(kinds.empty()) << "SOAK_FAULTS names no known fault";
    std::uniform_int_distribution<size_t> pick(0, kinds.size() - 1);

    spoolLines(countedTexts());
    ASSERT_FALSE(HasFatalFailure());
    startPaired();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return broker::consumerCount(queue) == 1; })) << "no consumer on the queue";
    clock_.start();
    startTerminalSide();

    struct Worst {
        int count = 0;
        qint64 worstMs = 0;
        qint64 allowedMs = 0;
    };
    std::map<QString, Worst> byKind;
    std::vector<Figures> samples;
    const auto sample = [&](const QString& label) {
        std::optional<Figures> figures = processFigures(displayPid());
        if (!figures)
            return false;
        figures->atMs = clock_.elapsed();
        samples.push_back(*figures);
        printSoak(QStringLiteral("%1 %2  rss %3 kB  fds %4  threads %5")
                      .arg(clockText(figures->atMs), label)
                      .arg(figures->rssKb)
                      .arg(figures->fds)
                      .arg(figures->threads));
        return true;
    };
    ASSERT_TRUE(sample(QStringLiteral("start"))) << "the display ended";

    qint64 nextFault = gap(random);
    while (clock_.elapsed() < total && displayPid() > 0) {
        idleFor(nextFault - clock_.elapsed());
        if (clock_.elapsed() >= total)
            break;
        const FaultKind& kind = kinds[pick(random)];
        const qint64 injected = clock_.elapsed();
        const qint64 backOffBefore = backOffMs();
        const std::optional<Lifted> lifted = inject(kind.fault);
        ASSERT_TRUE(lifted.has_value())
            << kind.name << " at " << clockText(injected).toStdString() << " could not be applied";
        const std::optional<qint64> convergedAt = awaitConvergence(*lifted);
        ASSERT_TRUE(convergedAt.has_value())
            << "the display did not converge within " << convergeBound.count() << " s after " << kind.name
            << " at " << clockText(injected).toStdString() << ": consumers " << broker::consumerCount(queue)
            << ", connections through the proxy " << proxy->openConnections();
        const qint64 recovered = *convergedAt - lifted->atMs;
        const qint64 allowed = kind.holdsMs + (backOffMs() - backOffBefore) + convergeSlackMs;
        Worst& worst = byKind[QString::fromLatin1(kind.name)];
        ++worst.count;
        if (recovered >= worst.worstMs) {
            worst.worstMs = recovered;
            worst.allowedMs = allowed;
        }
        ASSERT_TRUE(sample(QStringLiteral("%1 from %2 recovered in %3 s (allowed %4 s)")
                               .arg(QString::fromLatin1(kind.name), clockText(injected),
                                    secondsText(recovered), secondsText(allowed))))
            << "the display ended";
        EXPECT_LE(recovered, allowed) << kind.name << " at " << clockText(injected).toStdString();
        forgetFaultRules();
        nextFault = std::max(injected + gap(random), clock_.elapsed() + convergeSlackMs);
    }
    ASSERT_GT(displayPid(), 0) << "the display ended after " << clockText(clock_.elapsed()).toStdString();
    ASSERT_TRUE(sample(QStringLiteral("end"))) << "the display ended";
    screenshot(QStringLiteral("end"));

    printSoak(QStringLiteral("%1 %2 %3 %4")
                  .arg(QStringLiteral("fault"), -16)
                  .arg(QStringLiteral("count"), 6)
                  .arg(QStringLiteral("worst s"), 8)
                  .arg(QStringLiteral("allowed s"), 10));
    for (const auto& [name, worst] : byKind)
        printSoak(QStringLiteral("%1 %2 %3 %4")
                      .arg(name, -16)
                      .arg(worst.count, 6)
                      .arg(secondsText(worst.worstMs), 8)
                      .arg(secondsText(worst.allowedMs), 10));

    // Steady: the first sample after the warm-up (2 minutes, half of a shorter run) against the
    // median of the last quarter's samples.
    const Figures& start = samples.front();
    const Figures& end = samples.back();
    const qint64 warmUp = warmUpMs < end.atMs * 3 / 4 ? warmUpMs : end.atMs / 2;
    const Figures& base = *std::find_if(samples.begin(), samples.end(),
                                        [&](const Figures& figures) { return figures.atMs >= warmUp; });
    const qint64 lastQuarterFrom = std::max(end.atMs * 3 / 4, base.atMs);
    std::vector<qint64> rss, fds, threads;
    for (const Figures& figures : samples)
        if (figures.atMs >= lastQuarterFrom) {
            rss.push_back(figures.rssKb);
            fds.push_back(figures.fds);
            threads.push_back(figures.threads);
        }
    printSoak(QStringLiteral("%1 %2 %3 %4 %5 %6")
                  .arg(QString(), -8)
                  .arg(QStringLiteral("start"), 10)
                  .arg(QStringLiteral("warm-up"), 10)
                  .arg(QStringLiteral("last-q med"), 10)
                  .arg(QStringLiteral("end"), 10)
                  .arg(QStringLiteral("limit"), 10));
    const auto row = [&](const char* name, qint64 first, qint64 warm, const std::vector<qint64>& quarter,
                         qint64 final, qint64 limit) {
        const qint64 middle = median(quarter);
        printSoak(QStringLiteral("%1 %2 %3 %4 %5 %6  %7")
                      .arg(QString::fromLatin1(name), -8)
                      .arg(first, 10)
                      .arg(warm, 10)
                      .arg(middle, 10)
                      .arg(final, 10)
                      .arg(limit, 10)
                      .arg(middle <= limit ? QStringLiteral("ok") : QStringLiteral("GREW")));
        return middle;
    };
    const qint64 rssLimit = qint64(base.rssKb * (1.0 + rssGrowth));
    EXPECT_LE(row("rss kB", start.rssKb, base.rssKb, rss, end.rssKb, rssLimit), rssLimit)
        << "resident memory grew over the faults";
    EXPECT_LE(row("fds", start.fds, base.fds, fds, end.fds, base.fds + extraFds), base.fds + extraFds)
        << "open descriptors grew over the faults";
    EXPECT_LE(row("threads", start.threads, base.threads, threads, end.threads, base.threads + extraThreads),
              base.threads + extraThreads)
        << "threads grew over the faults";
}
