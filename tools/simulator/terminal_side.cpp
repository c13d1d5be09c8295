/*
 * Plays the terminal's side for a guest display, joining a local HTTP backend to a message broker.
 * The constructor gives the backend its sign-in password and the broker details, and start()
 * begins listening and loads the pairing payload and pictures. Call start() before
 * writeDisplayFiles(), since the settings written there carry the backend's address, and with port
 * 0 the port isn't settled until then. From then on the backend's signal drives onRequest(): a
 * connect request makes the display's queue, and a subscribe task is announced through
 * displaySubscribed. setContext() may be called repeatedly to change the context the backend
 * holds.
 */
#include "simulator/terminal_side.h"

#include "simulator/player.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cstdio>

namespace simulator {

namespace {
using Json = nlohmann::ordered_json;

// The 56 characters leave out easily misread ones (I, O, l, o, 0, 1). bounded(n) gives 0 to n-1,
// so the index stays inside the alphabet.
QString randomText(int length) {
    static const QString alphabet =
        QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789");
    QString text;
    for (int i = 0; i < length; ++i)
        text += alphabet[QRandomGenerator::system()->bounded(static_cast<int>(alphabet.size()))];
    return text;
}

// A short write counts as a failure just like a failed open. *error is touched only on failure,
// and must not be null.
bool writeFile(const QString& path, const QByteArray& content, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
} // namespace

// broker_ is held by reference, so the link must outlive this object. The password is drawn anew
// for each object and goes both to the backend and into the settings file, so the two match only
// within one run.
TerminalSide::TerminalSide(BrokerLink& broker, Options options, QObject* parent)
    : QObject(parent)
    , broker_(broker)
    , options_(std::move(options))
    , servicePassword_(randomText(18)) {
    backend_.account.password = servicePassword_;
    // Tokens that outlive any demo: the display signs in once.
    backend_.tokenLifetimeSeconds = 24 * 3600;
    // The port is turned into text, so all five values are JSON strings.
    backend_.rabbitConfig = {{"user", broker_.user().toStdString()},
                             {"password", options_.brokerPassword.toStdString()},
                             {"vhost", broker_.address().vhost.toStdString()},
                             {"host", broker_.address().host.toStdString()},
                             {"port", QString::number(broker_.address().port).toStdString()}};
    // Both ends live in one thread, so onRequest runs inside the emit rather than later from the
    // event loop.
    connect(&backend_, &FakeBackend::requestRecorded, this, &TerminalSide::onRequest);
}

bool TerminalSide::start(QString* error) {
    // The result is compared with 0 to detect failure; a 0 in options_.port is a request for any
    // free port.
    if (backend_.start(options_.port) == 0) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(options_.port);
        return false;
    }
    Json payload = {{"seconds_left", 300}, {"payload", pairingPayload()}};
    backend_.setPayload(options_.pairingCode, std::move(payload));
    // The display pushes its logs to the log server set in its settings: this one takes them.
    backend_.answerNext(QStringLiteral("POST"), QStringLiteral("^/loki/"), {204, {}, "text/plain"}, -1);
    servePictures();
    return true;
}

// Files are read whole into memory here, once, so pictures added or changed after start() aren't
// picked up.
void TerminalSide::servePictures() {
    const QDir dir(options_.picturesDir);
    const QStringList files = dir.entryList(
        {QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}, QDir::Files);
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        // An unreadable file is skipped and left out of pictureCount_; the others are still
        // served.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray type = name.endsWith(QLatin1String(".png")) ? "image/png" : "image/jpeg";
        // The path is a regular expression, so the name is escaped: in "dish_borscht.jpg" the dot
        // must match only a dot.
        backend_.answerNext(QStringLiteral("GET"),
                            QStringLiteral("^/pictures/%1$").arg(QRegularExpression::escape(name)),
                            {200, file.readAll(), type}, -1);
        ++pictureCount_;
    }
}

// Used both for the backend's answer to the pairing code and for pairing_payload.json, so the two
// ways of pairing carry the same data. Only terminal_id comes from the options.
Json TerminalSide::pairingPayload() const {
    return {{"connection",
             {{"terminal_id", options_.posTerminalId.toStdString()}, {"component_name", "iiko-plugin"}}},
            {"terminal_info",
             {{"terminal", {{"id", "POS-1"}, {"name", "Касса 1"}}},
              {"terminal_group", {{"id", "HALL-1"}, {"name", "Основной зал"}}},
              {"restaurant",
               {{"name", "Тёплый очаг"},
                {"company_name", "ООО «Тёплый очаг»"},
                {"address", "ул. Садовая, 12"}}}}}};
}

bool TerminalSide::writeDisplayFiles(const QString& dir, QString* error) const {
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("cannot make %1").arg(dir);
        return false;
    }
    const std::string base = baseUrl().toStdString();
    const Json settings = {
        {"terminals_url", base},
        {"payloads_url", base},
        {"auth_url", base},
        {"auth_realm", "master"},
        {"auth_client_id", "services-cli"},
        {"service_account_user", "guest-screen-app"},
        {"service_account_password", servicePassword_.toStdString()},
        {"error_reporting_dsn", ""},
        {"loki_url", base},
        {"loki_user", options_.logIntakeUser.toStdString()},
        {"loki_password", options_.logIntakePassword.toStdString()},
        {"loki_tenant", "guest-screen"},
        {"figma_token", ""},
        {"figma_api_url", ""},
        {"dev_config_url", ""},
        {"dev_config_key", ""},
        {"dev_server_url", ""},
        {"settings_pin", options_.settingsPin.toStdString()},
    };
    const QDir out(dir);
    const QString settingsPath = out.filePath(QStringLiteral("guest_screen_config.json"));
    if (!writeFile(settingsPath, QByteArray::fromStdString(settings.dump(2)) + '\n', error))
        return false;
    // The settings hold the service-account password: for this user only.
    QFile::setPermissions(settingsPath, QFile::ReadOwner | QFile::WriteOwner);
    // && stops at the first failure, so *error names the file that failed; files written before it
    // stay in place.
    return writeFile(out.filePath(QStringLiteral("pairing_payload.json")),
                     QByteArray::fromStdString(pairingPayload().dump()) + '\n', error) &&
           writeFile(out.filePath(QStringLiteral("pairing_code.txt")), options_.pairingCode.toUtf8() + '\n',
                     error);
}

// Works on a copy, so the caller's context keeps its own terminalId. The value must be an object
// or null, as a string key on any other JSON type throws.
void TerminalSide::setContext(const Json& context) {
    Json answer = context;
    answer["terminalId"] = options_.posTerminalId.toStdString();
    backend_.context = std::move(answer);
}

void TerminalSide::onRequest() {
    // For "/api/v1/terminals/T-7/components/guest-screen-app/connect" the capture is "T-7", the
    // display's own identifier.
    static const QRegularExpression connectPath(
        QStringLiteral("^/api/v1/terminals/([^/]+)/components/guest-screen-app/connect$"));
    static const QRegularExpression tasksPath(
        QStringLiteral("^/api/v1/terminals/[^/]+/components/[^/]+/tasks$"));
    if (backend_.requests().isEmpty())
        return;
    // Only the latest request matters; none is kept, so a run of days holds no history.
    const FakeBackend::Recorded request = backend_.requests().last();
    // request is held by value, so it stays usable after the list is cleared.
    backend_.clearRequests();

    if (const auto match = connectPath.match(request.path);
        match.hasMatch() && request.method == QLatin1String("PUT")) {
        // The display registers; its queue must be there before the answer starts its broker link.
        const QString display = match.captured(1);
        const QString queue = displayQueue(display);
        try {
            broker_.declareQueue(queue);
        } catch (const std::exception& error) {
            // The exception ends here instead of passing through Qt's signal delivery. Returning
            // before displays_ is updated means a later connect that succeeds is still logged as a
            // first registration.
            std::fprintf(stderr, "display %s registered, but its queue failed: %s\n",
                         display.toUtf8().constData(), error.what());
            return;
        }
        // The queue is declared on each connect, but the log line and the queuesFile entry come
        // once per display.
        if (!displays_.contains(display)) {
            displays_ << display;
            std::printf("display %s registered; its queue %s is ready\n", display.toUtf8().constData(),
                        queue.toUtf8().constData());
            std::fflush(stdout);
            if (!options_.queuesFile.isEmpty()) {
                QFile file(options_.queuesFile);
                if (file.open(QIODevice::Append))
                    file.write(queue.toUtf8() + '\n');
            }
        }
        return;
    }
    if (tasksPath.match(request.path).hasMatch() && request.method == QLatin1String("POST")) {
        const Json body = request.json();
        // value() throws on anything but an object, hence the type check first; payload gets the
        // same check below.
        if (!body.is_object() || body.value("method", std::string()) != "guest_screen_subscribe")
            return;
        const Json payload = body.value("payload", Json::object());
        const QString display = QString::fromStdString(
            payload.is_object() ? payload.value("terminal_id", std::string()) : std::string());
        if (display.isEmpty())
            return;
        if (!subscribed_.contains(display)) {
            subscribed_ << display;
            std::printf("display %s subscribed\n", display.toUtf8().constData());
            std::fflush(stdout);
        }
        // Emitted for repeated subscribe tasks too, unlike the log line, so listeners must expect
        // the same display more than once.
        Q_EMIT displaySubscribed(display);
    }
}

} // namespace simulator
