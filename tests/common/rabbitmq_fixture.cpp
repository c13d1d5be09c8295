#include "common/rabbitmq_fixture.h"

#include "app/services/amqp/amqp_dev_log.h"
#include "support/app/service_registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUuid>

namespace {
const QString brokerUrl = QStringLiteral("amqp://guest:guest@127.0.0.1:5672/%2f");
}

void AmqpLinkFixture::SetUp() {
    AppFixture::SetUp();
    clock = std::make_shared<ToolsClockManual>();
    ServiceRegistry::instance().registerSingleton<ToolsClock>(clock);
    AmqpDevLog::setSink([this](const QString& line) { amqpLines << line; });
}

void AmqpLinkFixture::TearDown() {
    AmqpDevLog::setSink({});
    AppFixture::TearDown();
}

bool AmqpLinkFixture::pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > bound.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

int AmqpLinkFixture::closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const int port = server.serverPort();
    server.close();
    return port;
}

AmqpSettings AmqpLinkFixture::localSettings(int port) {
    AmqpSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = port;
    settings.virtualHost = QStringLiteral("/");
    settings.user = QStringLiteral("guest");
    settings.password = QStringLiteral("guest");
    settings.connectionName = QStringLiteral("guest-screen-app");
    return settings;
}

QStringList AmqpLinkFixture::amqpLinesWith(const QString& text) const {
    QStringList lines;
    for (const QString& line : amqpLines)
        if (line.contains(text))
            lines << line;
    return lines;
}

void RabbitMqFixture::SetUp() {
    if (!brokerAnswers())
        GTEST_SKIP()
            << "no RabbitMQ broker answers on 127.0.0.1:5672 (start one with scripts/rabbitmq.sh start)";
    AmqpLinkFixture::SetUp();
}

void RabbitMqFixture::TearDown() {
    for (const QString& queue : declaredQueues_)
        run(QStringLiteral("amqp-delete-queue"),
            {QStringLiteral("-u"), brokerUrl, QStringLiteral("-q"), queue});
    AmqpLinkFixture::TearDown();
}

bool RabbitMqFixture::brokerAnswers() {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, AmqpSettings::defaultPort);
    return socket.waitForConnected(2000);
}

QString RabbitMqFixture::run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString RabbitMqFixture::declareQueue(const QString& prefix) {
    const QString name = prefix + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    run(QStringLiteral("amqp-declare-queue"),
        {QStringLiteral("-u"), brokerUrl, QStringLiteral("-d"), QStringLiteral("-q"), name});
    declaredQueues_ << name;
    return name;
}

void RabbitMqFixture::publish(const QString& queue, const QByteArray& body) {
    run(QStringLiteral("amqp-publish"), {QStringLiteral("-u"), brokerUrl, QStringLiteral("-r"), queue,
                                         QStringLiteral("-b"), QString::fromUtf8(body)});
}

QMap<QString, int> RabbitMqFixture::connectionHeartbeats() {
    const QString listing =
        run(QStringLiteral("rabbitmqctl"), {QStringLiteral("-q"), QStringLiteral("list_connections"),
                                            QStringLiteral("timeout"), QStringLiteral("client_properties")});
    static const QRegularExpression name(QStringLiteral(R"RE(\{"connection_name","([^"]*)"\})RE"));
    QMap<QString, int> heartbeats;
    for (const QString& line : listing.split(QLatin1Char('\n'))) {
        const auto match = name.match(line);
        if (match.hasMatch())
            heartbeats.insert(match.captured(1), line.section(QLatin1Char('\t'), 0, 0).trimmed().toInt());
    }
    return heartbeats;
}

int RabbitMqFixture::consumerCount(const QString& queue) {
    const QString listing =
        run(QStringLiteral("rabbitmqctl"), {QStringLiteral("-q"), QStringLiteral("list_queues"),
                                            QStringLiteral("name"), QStringLiteral("consumers")});
    for (const QString& line : listing.split(QLatin1Char('\n'))) {
        if (line.section(QLatin1Char('\t'), 0, 0).trimmed() == queue)
            return line.section(QLatin1Char('\t'), 1, 1).trimmed().toInt();
    }
    return 0;
}

void RabbitMqFixture::closeConnection(const QString& connectionName) {
    const QString listing =
        run(QStringLiteral("rabbitmqctl"), {QStringLiteral("-q"), QStringLiteral("list_connections"),
                                            QStringLiteral("pid"), QStringLiteral("client_properties")});
    for (const QString& line : listing.split(QLatin1Char('\n'))) {
        if (!line.contains(QLatin1Char('"') + connectionName + QLatin1Char('"')))
            continue;
        const QString pid = line.section(QLatin1Char('\t'), 0, 0).trimmed();
        run(QStringLiteral("rabbitmqctl"),
            {QStringLiteral("close_connection"), pid, QStringLiteral("closed by test")});
        return;
    }
    ADD_FAILURE() << "no broker connection named " << connectionName.toStdString();
}
