#include "e2e/e2e_staff.h"

#include <QElapsedTimer>
#include <iostream>

using namespace e2e;

namespace {

// What breaks the display's broker link.
enum class Link {
    none,
    closedByBroker, // the broker closes the display's connection (an operator's close_connection)
    queueDeleted,   // the display's queue disappears; the next connect call brings it back
    brokerDown,     // the broker cannot be reached for 25 s (connections refused, the open one cut)
    heartbeatLoss,  // the broker goes silent with the connection open, until the display notices
};

// What the backend does wrong while the display reconnects.
enum class Backend {
    none,
    connect500,   // the next three connect calls answer 500 (about 15 s with the retry back-off)
    connectHangs, // the next connect call gets no answer within the display's 30 s HTTP time-out
    token401,     // the display's token has expired and the identity service answers 401
    token500,     // the display's token has expired and the identity service answers 500
};

struct FaultCase {
    const char* name;
    Link first;
    // Happens while the display is still cut off by the first.
    Link second;
    Backend backend;
};

std::ostream& operator<<(std::ostream& out, const FaultCase& fault) {
    return out << fault.name;
}

// Lines that must not come once the link is back: errors of any kind, and the traces of a consumer
// or channel that did not come back whole.
bool isErrorLine(const QString& line) {
    static const QStringList marks = {QStringLiteral(" [E] "), QStringLiteral("Исключение AMQP"),
                                      QStringLiteral("attempt to reuse consumer tag"),
                                      QStringLiteral("Missing channel"), QStringLiteral("channel: null")};
    for (const QString& mark : marks)
        if (line.contains(mark))
            return true;
    return false;
}
} // namespace

// A paired display whose broker link runs through a loopback proxy of the test (the fake's connect
// answer names the proxy's port): the test cuts the link, makes the broker unreachable or silent,
// deletes the display's queue and makes the backend fail while the display reconnects.
class BrokerFaultsE2E : public StaffE2E {
protected:
    // Paired through the proxy, its one consumer on the queue.
    void startPairedThroughProxy() {
        startPaired();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(pump([&] { return broker::consumerCount(queue) == 1; })) << "no consumer on the queue";
        EXPECT_EQ(proxy->openConnections(), 1);
    }

    // Waits as waitFor does and meanwhile plays the terminals service's part: when the held connect
    // call arrives, the display's queue is declared again before the answer goes.
    bool pump(const std::function<bool()>& condition, std::chrono::milliseconds bound = 30s) {
        return waitFor(
            [&] {
                if (reopenAtConnect_ > 0 && connectCount() >= reopenAtConnect_) {
                    reopenAtConnect_ = 0;
                    EXPECT_TRUE(broker::declareQueue(queue));
                    EXPECT_EQ(fake.control("POST", "/_fake/release").value("released", 0), 1);
                }
                return condition();
            },
            bound);
    }
    void idle(std::chrono::milliseconds time) {
        QElapsedTimer elapsed;
        elapsed.start();
        pump([&] { return elapsed.elapsed() >= time.count(); }, time + 5s);
    }

    int connectCount() { return static_cast<int>(fake.requestsTo("PUT", connectPath).size()); }

    // The next `times` connect calls answer 500.
    void failConnects(int times) {
        fake.answer("PUT", "/connect$", 500, {{"detail", "terminals service fault"}}, times);
        connectsWhenArmed_ = connectCount();
        failingConnects_ = times;
    }
    // The next connect call hangs past the display's HTTP time-out.
    void hangConnect() {
        delayNextConnect();
        connectsWhenArmed_ = connectCount();
        failingConnects_ = 1;
    }
    // Every token the display holds stops being accepted, and the identity service answers the
    // status for a while.
    void failTokens(int status) {
        fake.control("POST", "/_fake/expire-tokens");
        fake.answer("POST", "/token$", status, {{"error", "identity service fault"}}, 3);
    }
    void arm(Backend backend) {
        switch (backend) {
        case Backend::none:
            break;
        case Backend::connect500:
            failConnects(3);
            break;
        case Backend::connectHangs:
            hangConnect();
            break;
        case Backend::token401:
            failTokens(401);
            break;
        case Backend::token500:
            failTokens(500);
            break;
        }
    }

    // The queue goes; the first connect call that the rules set so far do not fail is held until
    // the queue is declared again, as the terminals service re-creates a display's queue when the
    // display registers.
    void deleteQueue() {
        fake.control(
            "POST", "/_fake/rules",
            {{"method", "PUT"}, {"path", "/connect$"}, {"pass_through", true}, {"hold", true}, {"times", 1}});
        reopenAtConnect_ = std::max(connectCount(), connectsWhenArmed_ + failingConnects_) + 1;
        broker::deleteQueue(queue);
    }

    // Signs in the display's log that the link broke.
    int noticed() {
        return logCount("An error occurred: ") + logCount("Ошибка потока Rabbit consumer") +
               logCount("Rabbit consumer завершен") + logCount("Отключено от AMQP сервера");
    }

    // The link is back: one consumer on the queue, one connection through the proxy, and every full
    // reconnect the display started has ended.
    bool linkIsBack() {
        if (broker::consumerCount(queue) != 1 || proxy->openConnections() != 1)
            return false;
        const int started = logCount("] старт: connect → rabbit → subscribe");
        const int ended =
            logCount("] subscribe выполнен") + logCount("] ошибка connect") + logCount("] ошибка subscribe");
        return started == ended;
    }
    // Two looks in a row: a full reconnect that starts as the consumer comes reaches the log only
    // once the test's event loop has run again.
    bool awaitLinkBack(std::chrono::milliseconds bound) {
        int looks = 0;
        return pump([&] { return (looks = linkIsBack() ? looks + 1 : 0) >= 2; }, bound);
    }

    // The display shows the next context published, and for a few seconds after its link came back
    // its log has no error line and its consumer and connection stay single.
    void expectRecovered(const QString& state) {
        const int mark = static_cast<int>(logLinesWith(QString()).size());
        QElapsedTimer quiet;
        quiet.start();
        const QImage before = settledScreenshot(state + QStringLiteral("-recovered"));
        const int appliedBefore = logCount(contextApplied);
        publishContext(exampleContext("payment"));
        ASSERT_TRUE(pump([&] { return logCount(contextApplied) > appliedBefore; }))
            << "the context published after the recovery was not applied";
        EXPECT_TRUE(logLinesWith(contextApplied).last().contains("currentIikoScreen[OrderPayScreen]"));
        const QImage after = settledScreenshot(state + QStringLiteral("-payment"));
        EXPECT_GT(screen::changedShare(before, after, wholeScreen()), 0.2) << "the screen did not change";
        idle(std::chrono::milliseconds(std::max<qint64>(0, 6000 - quiet.elapsed())));
        EXPECT_EQ(broker::consumerCount(queue), 1);
        EXPECT_EQ(proxy->openConnections(), 1);
        const QStringList lines = logLinesWith(QString()).mid(mark);
        for (const QString& line : lines)
            EXPECT_FALSE(isErrorLine(line)) << "after the recovery: " << line.toStdString();
    }

private:
    int reopenAtConnect_ = 0;
    int connectsWhenArmed_ = 0;
    int failingConnects_ = 0;
};

class BrokerFaultCaseE2E : public BrokerFaultsE2E, public ::testing::WithParamInterface<FaultCase> {
protected:
    // Applies the fault and waits until the display notices; for a lasting fault, `whileBroken`
    // runs while it lasts. A second fault comes while the display is cut off by the first, so it
    // has nothing to notice then.
    void breakLink(Link link, const std::function<void()>& whileBroken, bool second = false) {
        const int before = noticed();
        const int connectsBefore = connectCount();
        switch (link) {
        case Link::none:
            whileBroken();
            return;
        case Link::closedByBroker: {
            const auto connection = broker::consumerOf(queue);
            ASSERT_TRUE(connection.has_value()) << "nothing consumes the queue";
            ASSERT_TRUE(broker::closeConnection(connection->pid));
            break;
        }
        case Link::queueDeleted:
            deleteQueue();
            break;
        case Link::brokerDown: {
            QElapsedTimer down;
            down.start();
            proxy->goDown();
            ASSERT_TRUE(pump([&] { return noticed() > before; })) << "the display did not notice";
            whileBroken();
            idle(std::chrono::milliseconds(std::max<qint64>(0, 25000 - down.elapsed())));
            ASSERT_TRUE(proxy->comeUp()) << "the proxy's port was taken meanwhile";
            return;
        }
        case Link::heartbeatLoss:
            proxy->pause();
            // Then the display calls connect to start over (through the silent proxy, so the new
            // link waits for the broker to speak again).
            ASSERT_TRUE(pump([&] { return noticed() > before && connectCount() > connectsBefore; }, 60s))
                << "the display did not notice the silence";
            whileBroken();
            proxy->resume();
            return;
        }
        if (!second)
            ASSERT_TRUE(pump([&] { return noticed() > before; })) << "the display did not notice";
        whileBroken();
    }
};

// After each fault, and after two of them in a row, the display ends with exactly one consumer on
// its queue and one broker connection, shows the next context published, and its log stays free of
// errors once the link is back.
TEST_P(BrokerFaultCaseE2E, DisplayEndsWithOneConsumerAndShowsTheNextContext) {
    const FaultCase& fault = GetParam();
    startPairedThroughProxy();
    ASSERT_FALSE(HasFatalFailure());

    arm(fault.backend);
    breakLink(fault.first, [&] {
        breakLink(
            fault.second, [] {}, true);
    });
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_TRUE(awaitLinkBack(120s)) << "consumers " << broker::consumerCount(queue)
                                     << ", connections through the proxy " << proxy->openConnections();
    expectRecovered(QString::fromLatin1(fault.name));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BrokerFaultCaseE2E,
    ::testing::Values(
        // One fault. (The broker closing the connection alone is covered by the broker tests.)
        FaultCase{"QueueDeleted", Link::queueDeleted, Link::none, Backend::none},
        FaultCase{"BrokerUnreachable", Link::brokerDown, Link::none, Backend::none},
        FaultCase{"HeartbeatLoss", Link::heartbeatLoss, Link::none, Backend::none},
        // A broken link and a backend that fails the reconnect.
        FaultCase{"QueueDeletedAndConnect500", Link::queueDeleted, Link::none, Backend::connect500},
        FaultCase{"QueueDeletedAndConnectHangs", Link::queueDeleted, Link::none, Backend::connectHangs},
        FaultCase{"ClosedByBrokerAndConnectHangs", Link::closedByBroker, Link::none, Backend::connectHangs},
        FaultCase{"BrokerUnreachableAndToken401", Link::brokerDown, Link::none, Backend::token401},
        // The identity service fails the refresh of an expired token: the pairing stays.
        FaultCase{"ClosedByBrokerAndToken500", Link::closedByBroker, Link::none, Backend::token500},
        // Two link faults: the queue goes while the broker is silent, so the display's new link
        // finds no queue.
        FaultCase{"HeartbeatLossAndQueueDeleted", Link::heartbeatLoss, Link::queueDeleted, Backend::none}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// With the link broken and every connect call failing, the display calls again after pauses of 2,
// 4, 8 and 16 s, and the first call that succeeds brings the link back.
TEST_F(BrokerFaultsE2E, FailedReconnectsComeAfterPausesThatDouble) {
    startPairedThroughProxy();
    ASSERT_FALSE(HasFatalFailure());
    const int before = connectCount();
    failConnects(4);
    QElapsedTimer clock;
    clock.start();
    deleteQueue();

    // When the fake received each connect call.
    QList<qint64> received;
    ASSERT_TRUE(pump(
        [&] {
            const int count = connectCount() - before;
            while (received.size() < count)
                received << clock.elapsed();
            return count >= 5;
        },
        60s))
        << received.size() << " connect calls";
    const qint64 expected[] = {2000, 4000, 8000, 16000};
    QStringList gaps;
    for (int i = 0; i < 4; ++i)
        gaps << QString::number(received[i + 1] - received[i]);
    std::cout << "gaps between connect calls, ms: " << gaps.join(", ").toStdString() << std::endl;
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(received[i + 1] - received[i], expected[i], 1500) << "gap " << i + 1;
    for (int attempt = 1; attempt <= 4; ++attempt)
        EXPECT_EQ(
            logCount(QStringLiteral("Rabbit recoverConnection: планируем повтор attempt[%1] delaySec[%2]")
                         .arg(attempt)
                         .arg(expected[attempt - 1] / 1000)),
            1);

    ASSERT_TRUE(awaitLinkBack(60s));
    expectRecovered(QStringLiteral("back-off"));
}
