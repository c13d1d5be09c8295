#include "e2e/e2e_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <iostream>

using namespace e2e;

namespace {
const QString refused = QStringLiteral("Failed decode payload");

// VmRSS of the process in kB; 0 once it is gone.
qint64 residentKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

void settleFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void printMemory(const QString& text) {
    std::cout << "[memory] " << text.toStdString() << std::endl;
}

// Bodies of a megabyte and more are too long for a command-line argument: amqp-publish reads
// them from its standard input.
bool publishLarge(const QString& queue, const QByteArray& body) {
    QProcess publish;
    publish.start(QStringLiteral("amqp-publish"),
                  {"-u", QStringLiteral("amqp://guest:guest@127.0.0.1:5672/%2f"), "-r", queue, "-C",
                   "application/json"});
    if (!publish.waitForStarted(10000))
        return false;
    publish.write(body);
    publish.closeWriteChannel();
    return publish.waitForFinished(30000) && publish.exitCode() == 0;
}

// Messages that fail to decode, each about a megabyte: JSON cut short, a context whose order is a
// text, a document nested far too deep, a context that is an array of 20000 positions, and a body
// over the 4 MB limit.
QList<QByteArray> brokenMessages(const QString& terminal) {
    const QByteArray filler(1024 * 1024, 'x');
    const QByteArray addressed = R"({"method":"create_task","data":{"terminal_id":")" + terminal.toUtf8() +
                                 R"(","component_key":"guest-screen-app","method":"gs_update_context",)";
    QList<QByteArray> messages;
    messages << addressed + R"("payload":{"terminalId":")" + filler;
    messages << addressed + R"("payload":{"order":")" + filler + R"("}}})";
    messages << addressed + R"("payload":{"items":[)" + QByteArray(512 * 1024, '[');
    QByteArray positions;
    for (int i = 0; i < 20000; ++i)
        positions += R"({"id":"p)" + QByteArray::number(i) + R"(","name":"Позиция","amount":"x"},)";
    positions.chop(1);
    messages << addressed + R"("payload":[)" + positions + "]}}";
    messages << QByteArray(5 * 1024 * 1024, ' ') + "{}";
    return messages;
}
} // namespace

// Resident memory of the display around bursts of large messages that fail to decode: at rest with
// an order on screen, after each burst once it has settled, and after a context shown again. The
// resting size comes back to within 10 MB of where it was. Run by scripts/bench_memory.sh.
TEST_F(GuestScreenE2E, DISABLED_MemoryComesBackAfterLargeBrokenMessages) {
    startPaired();
    ASSERT_FALSE(HasFatalFailure());
    int count = logCount(contextApplied);
    publishContext(exampleContext(QStringLiteral("open_order")));
    ASSERT_TRUE(waitForLog(contextApplied, ++count));
    // One small message that fails to decode first: the first error report sets up what every
    // later one reuses, whatever the message's size.
    int refusals = logCount(refused);
    ASSERT_TRUE(publishLarge(queue, "{\"method\": 1}"));
    ASSERT_TRUE(waitForLog(refused, ++refusals));
    settleFor(5000);
    const qint64 before = residentKb(displayPid());
    ASSERT_GT(before, 0);
    printMemory(QStringLiteral("%1 rss %2 kB")
                    .arg(QStringLiteral("at rest (open_order, one small refusal)"), -34)
                    .arg(before));

    const QList<QByteArray> messages = brokenMessages(displayTerminalId);
    qint64 worstAfter = 0;
    for (int burst = 1; burst <= 3; ++burst) {
        for (const QByteArray& message : messages) {
            ASSERT_TRUE(publishLarge(queue, message));
            ASSERT_TRUE(waitForLog(refused, ++refusals)) << "burst " << burst;
        }
        settleFor(3000);
        const qint64 after = residentKb(displayPid());
        worstAfter = std::max(worstAfter, after);
        printMemory(
            QStringLiteral("%1 rss %2 kB")
                .arg(QStringLiteral("after burst %1 of %2 broken messages").arg(burst).arg(messages.size()),
                     -34)
                .arg(after));
    }
    publishContext(exampleContext(QStringLiteral("open_order")));
    ASSERT_TRUE(waitForLog(contextApplied, ++count));
    settleFor(3000);
    const qint64 end = residentKb(displayPid());
    printMemory(QStringLiteral("%1 rss %2 kB").arg(QStringLiteral("order shown again"), -34).arg(end));
    printMemory(QStringLiteral("growth at rest after the bursts: %1 kB (bound 10240 kB)")
                    .arg(std::max(worstAfter, end) - before));
    EXPECT_LE(std::max(worstAfter, end) - before, 10 * 1024);
}
