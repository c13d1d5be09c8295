// Intake benchmark: publishes order contexts to a display queue on the local broker and measures,
// inside the process, how long the UI thread takes from the worker thread's receipt of a message
// to EventAppContextChanged, and how far the UI thread lags behind a burst.
//
// guest-screen-bench-intake [--messages N] [--burst M]
// Needs RabbitMQ on 127.0.0.1:5672 with the guest account (scripts/bench_intake.sh starts it).

#include "app/models/events.h"
#include "app/models/payload.h"
#include "app/services/service_app_context.h"
#include "app/services/service_payloads.h"
#include "app/services/service_rabbit.h"
#include "app/services/service_terminals.h"
#include "startup/di.h"
#include "support/app/app_support.h"
#include "support/app/service_registry.h"
#include "support/tools/tools_async.h"
#include "support/tools/tools_event_bus.h"
#include "support/tools/tools_storage.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <amqp.h>
#include <amqp_tcp_socket.h>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

using nlohmann::ordered_json;

namespace {
const char* brokerUrl = "amqp://guest:guest@127.0.0.1:5672/%2f";

qint64 steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// An open order of 20 positions, built from the packaged example.
ordered_json openOrder(const QString& posTerminal) {
    QFile file(QCoreApplication::applicationDirPath() + "/assets/contexts/open_order.json");
    if (!file.open(QIODevice::ReadOnly))
        qFatal("assets/contexts/open_order.json is missing beside the program");
    ordered_json context = ordered_json::parse(file.readAll().toStdString());
    auto& items = context["order"]["orderItems"];
    const ordered_json original = items;
    while (items.size() < 20)
        items.push_back(original[items.size() % original.size()]);
    if (items.size() > 20)
        items.erase(items.begin() + 20, items.end());
    context["terminalId"] = posTerminal.toStdString();
    return context;
}

std::string message(const QString& terminal, const ordered_json& context, int sequence) {
    // The screen name tells which message a shown context came from.
    ordered_json payload = context;
    payload["currentIikoScreen"] = "bench-" + std::to_string(sequence);
    ordered_json data = {
        {"id", "bench-" + std::to_string(sequence)},
        {"terminal_id", terminal.toStdString()},
        {"component_key", "guest-screen-app"},
        {"relative_expiration", 30},
        {"method", "gs_update_context"},
        {"payload", payload},
        {"created_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()}};
    return ordered_json{{"method", "create_task"}, {"data", data}}.dump();
}

// Publishes from its own thread and connection, as the terminal side would.
class Publisher {
public:
    explicit Publisher(const QString& queue)
        : queue_(queue.toStdString()) {
        connection_ = amqp_new_connection();
        amqp_socket_t* socket = amqp_tcp_socket_new(connection_);
        if (amqp_socket_open(socket, "127.0.0.1", 5672) != AMQP_STATUS_OK)
            qFatal("no broker on 127.0.0.1:5672");
        const auto login =
            amqp_login(connection_, "/", 0, 131072, 0, AMQP_SASL_METHOD_PLAIN, "guest", "guest");
        if (login.reply_type != AMQP_RESPONSE_NORMAL)
            qFatal("broker login failed");
        amqp_channel_open(connection_, 1);
    }
    ~Publisher() {
        amqp_channel_close(connection_, 1, AMQP_REPLY_SUCCESS);
        amqp_connection_close(connection_, AMQP_REPLY_SUCCESS);
        amqp_destroy_connection(connection_);
    }
    void publish(const std::string& body) {
        amqp_bytes_t bytes{body.size(), const_cast<char*>(body.data())};
        amqp_basic_publish(connection_, 1, amqp_empty_bytes, amqp_cstring_bytes(queue_.c_str()), 0, 0,
                           nullptr, bytes);
    }

private:
    std::string queue_;
    amqp_connection_state_t connection_;
};

// Runs a broker command line tool quietly: only the figures go to the output.
void brokerTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(share * (values.size() - 1) + 0.5));
    return values[index];
}

int argument(const QStringList& arguments, const QString& name, int fallback) {
    const int at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1].toInt() : fallback;
}

QCoro::Task<int> run(int messages, int burst) {
    co_await setupDI();
    co_await AppSupport::init();

    const QString terminal = "bench-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString posTerminal = QStringLiteral("bench-pos");
    di<ToolsStorage>()->putString(ServiceTerminals::keyTerminalId, terminal);
    di<ServiceTerminals>()->init();
    di<ServicePayloads>()->setData(RootPayload::fromJson(
        {{"seconds_left", 60},
         {"payload",
          {{"connection",
            {{"terminal_id", posTerminal.toStdString()}, {"component_name", "guest-screen-app"}}},
           {"terminal_info",
            {{"terminal", {{"id", "t"}, {"name", "bench"}}},
             {"terminal_group", {{"id", "g"}, {"name", "bench"}}},
             {"restaurant", {{"name", "r"}, {"company_name", "c"}, {"address", "a"}}}}}}}}));

    const QString queue = ServiceRabbit::queueName(terminal);
    brokerTool("amqp-declare-queue", {"-u", brokerUrl, "-d", "-q", queue});

    auto rabbit = di<ServiceRabbit>();
    RabbitMQConfig config;
    config.host = "127.0.0.1";
    config.port = "5672";
    config.vhost = "/";
    config.user = "guest";
    config.password = "guest";
    co_await rabbit->startListen(config);

    std::vector<double> latenciesUs;
    qint64 lastEventNs = 0;
    auto subscription =
        di<ToolsEventBus>()->subscribe<EventAppContextChanged>([&](const EventAppContextChanged&) {
            lastEventNs = steadyNs();
            latenciesUs.push_back((lastEventNs - rabbit->lastReceivedAtNs()) / 1000.0);
        });

    const ordered_json context = openOrder(posTerminal);
    Publisher publisher(queue);
    auto waitFor = [&](size_t count) {
        while (latenciesUs.size() < count)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };

    // Paced: one message at a time, each awaited, so the figures show one message's own path.
    for (int i = 0; i < messages; ++i) {
        publisher.publish(message(terminal, context, i));
        waitFor(latenciesUs.size() + 1);
    }
    const std::vector<double> paced = latenciesUs;

    // Burst: everything at once from the publisher's thread.
    latenciesUs.clear();
    std::vector<std::string> bodies;
    for (int i = 0; i < burst; ++i)
        bodies.push_back(message(terminal, context, messages + i));
    const qint64 burstStartNs = steadyNs();
    std::thread sender([&] {
        for (const auto& body : bodies)
            publisher.publish(body);
    });
    // A burst redraws for its newest accepted context only: wait for the last message's.
    const QString lastScreen = QStringLiteral("bench-%1").arg(messages + burst - 1);
    const auto lastShown = [&] {
        const auto* shown = di<ServiceAppContext>()->context();
        return shown && shown->currentIikoScreen == lastScreen;
    };
    while (!lastShown())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    sender.join();
    const qint64 burstEndNs = lastEventNs;
    QElapsedTimer lag;
    lag.start();
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    while (!fired)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double lagMs = lag.nsecsElapsed() / 1e6;

    std::printf("paced: %d messages of a 20-position order (%zu bytes)\n", messages,
                message(terminal, context, 0).size());
    std::printf("  receipt on worker -> EventAppContextChanged: p50 %.1f us, p99 %.1f us, max %.1f us\n",
                percentile(paced, 0.5), percentile(paced, 0.99),
                *std::max_element(paced.begin(), paced.end()));
    std::printf("burst: %d messages, %zu redraws\n", burst, latenciesUs.size());
    std::printf("  receipt on worker -> EventAppContextChanged: p50 %.1f us, p99 %.1f us, max %.1f us\n",
                percentile(latenciesUs, 0.5), percentile(latenciesUs, 0.99),
                *std::max_element(latenciesUs.begin(), latenciesUs.end()));
    std::printf("  last message's receipt -> its context shown: %.1f us\n", latenciesUs.back());
    std::printf("  throughput: %.0f messages/s (publish start to last event)\n",
                burst / ((burstEndNs - burstStartNs) / 1e9));
    std::printf("  UI thread lag after the last event (timer 0): %.2f ms\n", lagMs);

    co_await rabbit->stopListen();
    brokerTool("amqp-delete-queue", {"-u", brokerUrl, "-q", queue});
    co_return 0;
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dataDir;
    qputenv("GUEST_SCREEN_DATA_DIR", dataDir.path().toUtf8());
    const QStringList arguments = app.arguments();
    const int messages = std::max(1, argument(arguments, "--messages", 200));
    const int burst = std::max(1, argument(arguments, "--burst", 1000));
    int result = 1;
    QTimer::singleShot(0, [&] {
        fireAndForget([](int messages, int burst, int& result) -> QCoro::Task<> {
            result = co_await run(messages, burst);
            QCoreApplication::quit();
        }(messages, burst, result));
    });
    app.exec();
    return result;
}
