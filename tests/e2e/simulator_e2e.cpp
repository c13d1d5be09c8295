#include "e2e/e2e_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

// The terminal-side simulator (guest-screen-simulator) against the real display: the simulator's
// own backend, queue and scenario pair it and drive it, and every context it publishes is applied,
// in order. Also its publish and play commands for a display installed elsewhere, and every bundled
// scenario decoded step by step as the display decodes contexts.

using namespace e2e;

namespace {
const QString simulator = binaryDir + QStringLiteral("/guest-screen-simulator");
const QString appliedAt = QStringLiteral("Применяем app context createdAt[");

// The "created_at" of each "step N/M: ..." line, in order.
QStringList publishedTimes(const QStringList& lines) {
    static const QRegularExpression step(QStringLiteral("^step \\d+/\\d+: .*  created_at\\[([^\\]]+)\\]$"));
    QStringList times;
    for (const QString& line : lines)
        if (const auto match = step.match(line); match.hasMatch())
            times << match.captured(1);
    return times;
}

// The "created_at" of each context the display applied from its queue, in order.
QStringList appliedTimes(const QStringList& lines) {
    QStringList times;
    for (const QString& line : lines)
        if (const qsizetype at = line.indexOf(appliedAt); at >= 0)
            times << line.mid(at + appliedAt.size()).section(QLatin1Char(']'), 0, 0);
    return times;
}

QProcessEnvironment withoutBrokerCredentials() {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GUEST_SCREEN_BROKER_USER"));
    environment.remove(QStringLiteral("GUEST_SCREEN_BROKER_PASSWORD"));
    return environment;
}
} // namespace

class SimulatorE2E : public GuestScreenE2E {
protected:
    void SetUp() override {
        GuestScreenE2E::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(QFile::exists(simulator)) << "guest-screen-simulator is not built";
    }

    // The simulator writes the display's settings over the fixture's own, so the display started by
    // the fixture talks to the simulator alone.
    QString simulatorOut() const { return QFileInfo(settingsFile()).absolutePath(); }

    QStringList brokerFileArguments() {
        const QString file = QDir(simulatorOut()).filePath(QStringLiteral("broker-credentials"));
        QFile credentials(file);
        EXPECT_TRUE(credentials.open(QIODevice::WriteOnly));
        credentials.write("guest:guest\n");
        return {"--broker", "amqp://127.0.0.1:5672/%2f", "--credentials-file", file};
    }
};

// serve: the display starts with the payload the simulator wrote, registers with the simulator,
// which makes its queue, and takes every step of the short scenario in order; then one context sent
// with publish, and the scenario again with play.
TEST_F(SimulatorE2E, TheDisplayAppliesEveryPublishedContextInOrder) {
    Child serve;
    ASSERT_TRUE(serve.start(simulator,
                            {"--out", simulatorOut(), "--scenario",
                             sourceDir + "/assets/scenarios/short.json", "--loops", "1", "--port", "0"},
                            withoutBrokerCredentials()));
    ASSERT_TRUE(waitFor([&] {
        return serve.countLinesWith("waiting for a display") > 0 || !serve.running();
    })) << serve.lines().join('\n').toStdString();
    ASSERT_TRUE(serve.running()) << serve.lines().join('\n').toStdString();

    QFile payload(QDir(simulatorOut()).filePath(QStringLiteral("pairing_payload.json")));
    ASSERT_TRUE(payload.open(QIODevice::ReadOnly));
    const Json pairing = Json::parse(payload.readAll().toStdString(), nullptr, false);
    ASSERT_TRUE(pairing.is_object());
    const QString posTerminal =
        QString::fromStdString(pairing["connection"]["terminal_id"].get<std::string>());
    startDisplay({QString::fromStdString(pairing.dump())});

    static const QRegularExpression registered(
        QStringLiteral("^display (\\S+) registered; its queue (\\S+) is ready"));
    ASSERT_TRUE(waitFor([&] {
        return serve.countLinesWith("registered; its queue") > 0 || !serve.running();
    })) << "the display never registered with the simulator";
    const auto match = registered.match(serve.firstLineWith("registered; its queue"));
    ASSERT_TRUE(match.hasMatch()) << serve.firstLineWith("registered").toStdString();
    displayTerminalId = match.captured(1);
    queue = match.captured(2);

    ASSERT_TRUE(waitFor([&] { return !serve.running(); }, 60s)) << "the scenario did not end";
    EXPECT_EQ(serve.countLinesWith("done: 5 steps published"), 1) << serve.lines().join('\n').toStdString();
    const QStringList published = publishedTimes(serve.lines());
    ASSERT_EQ(published.size(), 5) << serve.lines().join('\n').toStdString();
    ASSERT_TRUE(waitForLog(appliedAt, 5));
    EXPECT_EQ(appliedTimes(logLinesWith(appliedAt)), published);
    EXPECT_EQ(logCount("sendSubscribe[ручной] контекст применен"), 1);
    EXPECT_EQ(logCount("Игнор"), 0) << logText().toStdString();
    // The last step is the idle show of the simulator's pictures.
    const QImage idle = settledScreenshot("after-scenario");
    EXPECT_GT(screen::inkShare(idle, wholeScreen()), 0.3);

    // publish: one context for a display installed elsewhere, the credentials from a file.
    const QString contextFile = QDir(simulatorOut()).filePath(QStringLiteral("payment.json"));
    QFile context(contextFile);
    ASSERT_TRUE(context.open(QIODevice::WriteOnly));
    context.write(R"({"currentIikoScreen": "OrderPayScreen", "orderOpened": true, "roundingRule": "None",
        "order": {"id": "e2e-publish", "number": "777", "status": "New", "discountAmount": 0,
                  "orderItems": [{"itemType": 1, "modifiers": [], "primary":
                      {"name": "Морс", "quantity": 1, "price": 180, "cost": 180, "modifiers": []}}]}})");
    context.close();
    const ToolRun publishRun = runTool(simulator,
                                       QStringList{"publish", "--terminal", displayTerminalId,
                                                   "--pos-terminal", posTerminal, "--context", contextFile} +
                                           brokerFileArguments(),
                                       withoutBrokerCredentials());
    ASSERT_TRUE(publishRun.ok) << publishRun.out.toStdString() << publishRun.err.toStdString();
    ASSERT_TRUE(waitForLog(appliedAt, 6));
    EXPECT_TRUE(logLinesWith(appliedAt).last().contains("orderNumber[777]"));
    EXPECT_TRUE(publishRun.out.contains(appliedTimes(logLinesWith(appliedAt)).last()))
        << publishRun.out.toStdString();

    // play: the scenario again, faster, its pictures served by the player on 127.0.0.1, the
    // credentials from the environment.
    auto environment = withoutBrokerCredentials();
    environment.insert("GUEST_SCREEN_BROKER_USER", "guest");
    environment.insert("GUEST_SCREEN_BROKER_PASSWORD", "guest");
    const ToolRun playRun =
        runTool(simulator,
                {"play", "--broker", "amqp://127.0.0.1:5672/%2f", "--terminal", displayTerminalId,
                 "--pos-terminal", posTerminal, "--speed", "4", sourceDir + "/assets/scenarios/short.json"},
                environment);
    ASSERT_TRUE(playRun.ok) << playRun.out.toStdString() << playRun.err.toStdString();
    const QStringList played = publishedTimes(playRun.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    ASSERT_EQ(played.size(), 5) << playRun.out.toStdString();
    ASSERT_TRUE(waitForLog(appliedAt, 11));
    EXPECT_EQ(appliedTimes(logLinesWith(appliedAt)).mid(6), played);
}

// Every step of every bundled scenario is a context the display decodes.
TEST(SimulatorScenarios, EveryStepOfEveryScenarioDecodes) {
    const QString preview = binaryDir + QStringLiteral("/guest-screen-preview");
    ASSERT_TRUE(QFile::exists(simulator)) << "guest-screen-simulator is not built";
    ASSERT_TRUE(QFile::exists(preview)) << "guest-screen-preview is not built";
    const struct {
        const char* file;
        int minimumSteps;
    } scenarios[] = {
        {"cafe_lunch.json", 10}, {"long_order.json", 42}, {"anonymous_qr.json", 6},
        {"stress.json", 40},     {"short.json", 5},
    };
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.file);
        QTemporaryDir out;
        const ToolRun steps = runTool(simulator, {"steps", sourceDir + "/assets/scenarios/" + scenario.file,
                                                  "--out", out.path(), "--pos-terminal", "pos-1"});
        ASSERT_TRUE(steps.ok) << steps.err.toStdString();
        const QStringList files = QDir(out.path()).entryList({"*.json"}, QDir::Files, QDir::Name);
        EXPECT_GE(files.size(), scenario.minimumSteps);
        for (const QString& file : files) {
            const ToolRun decoded = runTool(
                preview, {"--print-context", "--context", QDir(out.path()).filePath(file)}, environment);
            EXPECT_TRUE(decoded.ok) << file.toStdString() << ": " << decoded.err.toStdString();
        }
        if (scenario.file == std::string("long_order.json")) {
            // At payment (before closing and going idle) the banquet holds its 40 positions.
            QFile banquet(QDir(out.path()).filePath(files[files.size() - 3]));
            ASSERT_TRUE(banquet.open(QIODevice::ReadOnly));
            const Json closing = Json::parse(banquet.readAll().toStdString());
            EXPECT_EQ(closing["order"]["orderItems"].size(), 40u);
        }
    }
}

// Credentials never come from the command line, and a password is never echoed.
TEST(SimulatorCommandLine, RefusesPasswordsInTheBrokerAddress) {
    ASSERT_TRUE(QFile::exists(simulator)) << "guest-screen-simulator is not built";
    const struct {
        const char* broker;
        const char* said;
    } cases[] = {
        {"amqp://guest:s3cret-word@127.0.0.1:5672/%2f", "carries a password"},
        {"amqp://guest:@127.0.0.1:5672/%2f", "carries a password"},
        {"amqps://127.0.0.1:5671/%2f", "must read amqp://"},
        {"amqp://broker.example:5672/%2f", "no broker credentials"},
        {"amqp://127.0.0.1:5672/a/b", "one path segment"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.broker);
        for (const char* command : {"publish", "play"}) {
            const ToolRun run = runTool(simulator,
                                        {command, "--broker", testCase.broker, "--terminal", "display-1",
                                         "--context", "missing.json", "missing-scenario.json"},
                                        withoutBrokerCredentials());
            EXPECT_FALSE(run.ok);
            EXPECT_TRUE(run.err.contains(testCase.said)) << command << ": " << run.err.toStdString();
            EXPECT_FALSE((run.out + run.err).contains("s3cret-word"));
        }
    }
}

// A refused login names the account, never its password.
TEST(SimulatorCommandLine, ARefusedLoginNeverShowsThePassword) {
    ASSERT_TRUE(QFile::exists(simulator)) << "guest-screen-simulator is not built";
    if (!broker::answers())
        GTEST_SKIP() << "no RabbitMQ broker answers on 127.0.0.1:5672 (scripts/rabbitmq.sh start starts one)";
    QTemporaryDir dir;
    const struct {
        const char* file;
        QByteArray content;
    } cases[] = {
        {"line", "guest:wr0ng-s3cret\n"},
        {"json", R"({"user": "guest", "password": "wr0ng-s3cret"})"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.file);
        QFile file(dir.filePath(testCase.file));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(testCase.content);
        file.close();
        const ToolRun run = runTool(simulator,
                                    {"publish", "--broker", "amqp://127.0.0.1:5672/%2f", "--credentials-file",
                                     file.fileName(), "--terminal", "display-1", "--pos-terminal", "pos-1",
                                     "--context", sourceDir + "/assets/contexts/idle.json"},
                                    withoutBrokerCredentials());
        EXPECT_FALSE(run.ok);
        EXPECT_TRUE(run.err.contains("login to amqp://127.0.0.1:5672/%2F as guest failed"))
            << run.err.toStdString();
        EXPECT_FALSE((run.out + run.err).contains("s3cret"));
    }
}
