#include "fake_backend.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>

using nlohmann::ordered_json;

namespace {
FakeBackend::Answer json(int status, const ordered_json& body) {
    return {status, QByteArray::fromStdString(body.dump()), "application/json", 0};
}

FakeBackend::Answer detail(int status, const char* text) {
    return json(status, {{"detail", text}});
}

QString methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put:
        return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete:
        return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post:
        return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head:
        return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options:
        return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch:
        return QStringLiteral("PATCH");
    default:
        return QStringLiteral("OTHER");
    }
}

QString nowText() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

QSslKey readKey(const QByteArray& pem) {
    for (const auto algorithm : {QSsl::Ec, QSsl::Rsa}) {
        QSslKey key(pem, algorithm, QSsl::Pem);
        if (!key.isNull())
            return key;
    }
    return {};
}
} // namespace

QByteArray FakeBackend::Recorded::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

ordered_json FakeBackend::Recorded::json() const {
    ordered_json parsed = ordered_json::parse(body.toStdString(), nullptr, false);
    return parsed.is_discarded() ? ordered_json() : parsed;
}

QHash<QString, QString> FakeBackend::Recorded::form() const {
    QHash<QString, QString> fields;
    const QUrlQuery query(QString::fromUtf8(body));
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
        fields.insert(key, value);
    return fields;
}

FakeBackend::FakeBackend(QObject* parent)
    : QAbstractHttpServer(parent) {
    rabbitConfig = {{"user", "display"},
                    {"password", "broker-secret"},
                    {"vhost", "/"},
                    {"host", "127.0.0.1"},
                    {"port", "5672"}};
}

quint16 FakeBackend::start(quint16 port, const QString& certificatePath, const QString& keyPath) {
    if (!certificatePath.isEmpty()) {
        QFile certificateFile(certificatePath);
        QFile keyFile(keyPath);
        if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return 0;
        const QSslCertificate certificate(certificateFile.readAll(), QSsl::Pem);
        const QSslKey key = readKey(keyFile.readAll());
        if (certificate.isNull() || key.isNull())
            return 0;
        sslSetup(certificate, key);
        tls_ = true;
    }
    return listen(QHostAddress::LocalHost, port);
}

QString FakeBackend::baseUrl() const {
    const auto ports = const_cast<FakeBackend*>(this)->serverPorts();
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(tls_ ? "https" : "http")
        .arg(ports.isEmpty() ? 0 : ports.first());
}

void FakeBackend::addRule(Rule rule) {
    rules_.append(std::move(rule));
}

void FakeBackend::answerNext(const QString& method, const QString& pathPattern, Answer answer, int times) {
    addRule({method, QRegularExpression(pathPattern), std::move(answer), times});
}

void FakeBackend::clearRules() {
    rules_.clear();
}

void FakeBackend::setPayload(const QString& code, ordered_json rootPayload) {
    payloads_.insert(code, std::move(rootPayload));
}

void FakeBackend::expireTokens() {
    validTokens_.clear();
}

QList<FakeBackend::Recorded> FakeBackend::requestsTo(const QString& method, const QString& pathPart) const {
    QList<Recorded> found;
    for (const auto& request : requests_)
        if ((method.isEmpty() || request.method == method) && request.path.contains(pathPart))
            found.append(request);
    return found;
}

bool FakeBackend::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    Recorded recorded{methodName(request.method()), request.url().path(), request.url().query(),
                      request.headers(), request.body()};
    const bool isControl = recorded.path.startsWith(QLatin1String("/_fake/"));
    if (!isControl) {
        requests_.append(recorded);
        Q_EMIT requestRecorded();
    }
    respond(request, socket, isControl ? control(recorded) : route(recorded));
    return true;
}

void FakeBackend::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    respond(request, socket, detail(404, "Not Found"));
}

void FakeBackend::respond(const QHttpServerRequest& request, QTcpSocket* socket, const Answer& answer) {
    auto* responder = new QHttpServerResponder(makeResponder(request, socket));
    if (answer.hold) {
        held_.append({responder, QPointer<QTcpSocket>(socket), answer});
        return;
    }
    if (answer.delayMs <= 0) {
        write(responder, answer);
        return;
    }
    QPointer<QTcpSocket> alive(socket);
    QTimer::singleShot(answer.delayMs, this, [this, answer, responder, alive] {
        // A client that gave up has taken its socket with it; its responder must not touch it.
        if (!alive)
            return;
        write(responder, answer);
    });
}

void FakeBackend::write(QHttpServerResponder* responder, const Answer& answer) {
    const auto status = static_cast<QHttpServerResponder::StatusCode>(answer.status);
    if (answer.body.isEmpty())
        responder->write(status);
    else
        responder->write(answer.body, answer.contentType, status);
    delete responder;
}

int FakeBackend::releaseHeld() {
    const QList<Held> held = std::exchange(held_, {});
    int sent = 0;
    for (const Held& entry : held) {
        if (!entry.socket)
            continue; // as with a delayed answer: the responder of a vanished client is left alone
        Answer answer = entry.answer;
        answer.hold = false;
        write(entry.responder, answer);
        ++sent;
    }
    return sent;
}

FakeBackend::Answer FakeBackend::route(const Recorded& request) {
    for (auto it = rules_.begin(); it != rules_.end(); ++it) {
        if ((!it->method.isEmpty() && it->method != request.method) ||
            !it->path.match(request.path).hasMatch())
            continue;
        const Answer ruled = it->answer;
        if (it->times > 0 && --it->times == 0)
            rules_.erase(it);
        if (!ruled.passThrough)
            return ruled;
        Answer answer = builtIn(request);
        answer.delayMs = ruled.delayMs;
        answer.hold = ruled.hold;
        return answer;
    }
    return builtIn(request);
}

FakeBackend::Answer FakeBackend::builtIn(const Recorded& request) {
    static const QRegularExpression tokenPath(
        QStringLiteral("^/realms/([^/]+)/protocol/openid-connect/token$"));
    static const QRegularExpression connectPath(
        QStringLiteral("^/api/v1/terminals/([^/]+)/components/([^/]+)/connect$"));
    static const QRegularExpression tasksPath(
        QStringLiteral("^/api/v1/terminals/([^/]+)/components/([^/]+)/tasks$"));
    static const QRegularExpression taskPath(QStringLiteral("^/api/v1/tasks/([^/]+)$"));
    static const QRegularExpression payloadPath(QStringLiteral("^/api/v1/payload/([^/]+)$"));
    static const QRegularExpression intakePath(QStringLiteral("^/api/([^/]+)/(store|envelope)/?$"));

    if (auto match = tokenPath.match(request.path);
        match.hasMatch() && request.method == QLatin1String("POST"))
        return match.captured(1) == account.realm ? token(request) : detail(404, "Realm does not exist");
    if (auto match = intakePath.match(request.path);
        match.hasMatch() && request.method == QLatin1String("POST"))
        return intake(request);

    const bool known = connectPath.match(request.path).hasMatch() ||
                       tasksPath.match(request.path).hasMatch() || taskPath.match(request.path).hasMatch() ||
                       payloadPath.match(request.path).hasMatch();
    if (!known)
        return detail(404, "Not Found");
    if (!authorized(request))
        return detail(401, "Not authenticated");

    if (auto match = connectPath.match(request.path);
        match.hasMatch() && request.method == QLatin1String("PUT"))
        return connect(request, match.captured(1), match.captured(2));
    if (auto match = tasksPath.match(request.path);
        match.hasMatch() && request.method == QLatin1String("POST"))
        return postTask(request, match.captured(1), match.captured(2));
    if (auto match = taskPath.match(request.path);
        match.hasMatch() && request.method == QLatin1String("GET")) {
        const auto it = tasks_.find(match.captured(1));
        return it == tasks_.end() ? detail(404, "Task not found") : json(200, *it);
    }
    if (auto match = payloadPath.match(request.path);
        match.hasMatch() && request.method == QLatin1String("GET")) {
        const auto it = payloads_.find(match.captured(1));
        return it == payloads_.end() ? detail(404, "Payload not found") : json(200, *it);
    }
    return detail(405, "Method Not Allowed");
}

bool FakeBackend::authorized(const Recorded& request) const {
    const QByteArray header = request.header("Authorization");
    if (!header.startsWith("Bearer "))
        return false;
    const auto it = validTokens_.find(QString::fromUtf8(header.mid(7)));
    return it != validTokens_.end() && QDateTime::currentDateTimeUtc() < *it;
}

FakeBackend::Answer FakeBackend::token(const Recorded& request) {
    const auto form = request.form();
    if (form.value(QStringLiteral("grant_type")) != QLatin1String("password") ||
        form.value(QStringLiteral("client_id")) != account.clientId)
        return json(401, {{"error", "unauthorized_client"}, {"error_description", "Invalid client"}});
    if (form.value(QStringLiteral("username")) != account.user ||
        form.value(QStringLiteral("password")) != account.password)
        return json(401, {{"error", "invalid_grant"}, {"error_description", "Invalid user credentials"}});
    const QString accessToken = QStringLiteral("%1-%2-%3")
                                    .arg(accessTokenPrefix)
                                    .arg(++counter_)
                                    .arg(QUuid::createUuid().toString(QUuid::Id128));
    const QString refreshToken = QStringLiteral("%1-%2").arg(refreshTokenPrefix).arg(counter_);
    validTokens_.insert(accessToken, QDateTime::currentDateTimeUtc().addSecs(tokenLifetimeSeconds));
    issuedTokens_.append(accessToken);
    return json(200, {{"access_token", accessToken.toStdString()},
                      {"expires_in", tokenLifetimeSeconds},
                      {"refresh_expires_in", 1800},
                      {"refresh_token", refreshToken.toStdString()},
                      {"token_type", "Bearer"},
                      {"not-before-policy", 0},
                      {"session_state", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                      {"scope", "profile email"}});
}

FakeBackend::Answer FakeBackend::connect(const Recorded& request, const QString& terminalId,
                                         const QString& component) {
    const ordered_json body = request.json();
    if (!body.is_object() || !body.contains("attributes") || !body["attributes"].is_array())
        return json(422, {{"detail", "attributes are required"}});
    return json(200, {{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                      {"number", ++counter_},
                      {"rabbit_mq_config", rabbitConfig},
                      {"config", terminalConfig},
                      {"attributes", body["attributes"]},
                      {"tasks", ordered_json::array()}});
}

FakeBackend::Answer FakeBackend::postTask(const Recorded& request, const QString& terminalId,
                                          const QString& component) {
    const ordered_json body = request.json();
    if (!body.is_object() || !body.contains("method") || !body["method"].is_string())
        return json(422, {{"detail", "method is required"}});
    const bool sync =
        QUrlQuery(request.query).queryItemValue(QStringLiteral("sync")) == QLatin1String("true");
    const std::string method = body["method"].get<std::string>();
    ordered_json task = {{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                         {"terminal_id", terminalId.toStdString()},
                         {"component_key", component.toStdString()},
                         {"relative_expiration", body.value("relative_expiration", 60)},
                         {"method", method},
                         {"payload", body.value("payload", ordered_json())},
                         {"status", sync ? 3 : 1}};
    if (method == "guest_screen_ping")
        task["status"] = pingStatus;
    if (sync && method == "guest_screen_subscribe")
        task["result"] = context;
    task["updated_at"] = nowText().toStdString();
    task["created_at"] = nowText().toStdString();
    const QString id = QString::fromStdString(task["id"].get<std::string>());
    tasks_.insert(id, task);
    taskOrder_ << id;
    return json(200, task);
}

QStringList FakeBackend::taskIds(const QString& method) const {
    QStringList ids;
    for (const QString& id : taskOrder_)
        if (tasks_.value(id).value("method", std::string()) == method.toStdString())
            ids << id;
    return ids;
}

void FakeBackend::setTaskStatus(const QString& taskId, int status, const nlohmann::ordered_json& result) {
    auto it = tasks_.find(taskId);
    if (it == tasks_.end())
        return;
    (*it)["status"] = status;
    if (!result.is_null())
        (*it)["result"] = result;
}

FakeBackend::Answer FakeBackend::intake(const Recorded& request) {
    // The store endpoint takes one JSON event; the envelope endpoint lines of JSON, the event last.
    ordered_json event = request.json();
    if (event.is_null()) {
        const auto lines = request.body.split('\n');
        for (auto it = lines.rbegin(); it != lines.rend() && event.is_null(); ++it)
            event = ordered_json::parse(it->toStdString(), nullptr, false);
        if (event.is_discarded())
            event = nullptr;
    }
    if (!event.is_object())
        return detail(400, "Bad event");
    events_.append(event);
    Q_EMIT eventReported();
    return json(200, {{"id", event.value("event_id", "")}});
}

FakeBackend::Answer FakeBackend::control(const Recorded& request) {
    const ordered_json body = request.json();
    if (request.path == QLatin1String("/_fake/requests") && request.method == QLatin1String("GET")) {
        ordered_json list = ordered_json::array();
        for (const auto& recorded : requests_) {
            ordered_json headers = ordered_json::object();
            for (const auto& [name, value] : recorded.headers)
                headers[name.toStdString()] = value.toStdString();
            list.push_back({{"method", recorded.method.toStdString()},
                            {"path", recorded.path.toStdString()},
                            {"query", recorded.query.toStdString()},
                            {"headers", headers},
                            {"body", recorded.body.toStdString()}});
        }
        return json(200, list);
    }
    if (request.path == QLatin1String("/_fake/events") && request.method == QLatin1String("GET")) {
        ordered_json list = ordered_json::array();
        for (const auto& event : events_)
            list.push_back(event);
        return json(200, list);
    }
    if (request.path == QLatin1String("/_fake/rules") && request.method == QLatin1String("POST") &&
        body.is_object()) {
        Answer answer;
        answer.status = body.value("status", 200);
        const auto& answerBody = body.value("body", ordered_json());
        answer.body =
            answerBody.is_string()
                ? QByteArray::fromStdString(answerBody.get<std::string>())
                : (answerBody.is_null() ? QByteArray() : QByteArray::fromStdString(answerBody.dump()));
        // Pictures and other bytes that a JSON text cannot carry.
        if (const auto encoded = body.value("body_base64", std::string()); !encoded.empty())
            answer.body = QByteArray::fromBase64(QByteArray::fromStdString(encoded));
        answer.passThrough = body.value("pass_through", false);
        answer.hold = body.value("hold", false);
        answer.contentType =
            QByteArray::fromStdString(body.value("content_type", std::string("application/json")));
        answer.delayMs = body.value("delay_ms", 0);
        answerNext(QString::fromStdString(body.value("method", std::string())),
                   QString::fromStdString(body.value("path", std::string(".*"))), answer,
                   body.value("times", 1));
        return json(200, {{"rules", rules_.size()}});
    }
    if (request.path == QLatin1String("/_fake/expire-tokens") && request.method == QLatin1String("POST")) {
        expireTokens();
        return json(200, ordered_json::object());
    }
    if (request.path == QLatin1String("/_fake/reset") && request.method == QLatin1String("POST")) {
        clearRules();
        clearRequests();
        events_.clear();
        return json(200, ordered_json::object());
    }
    if (request.path.startsWith(QLatin1String("/_fake/payloads/")) &&
        request.method == QLatin1String("PUT") && body.is_object()) {
        setPayload(request.path.mid(16), body);
        return json(200, ordered_json::object());
    }
    if (request.path == QLatin1String("/_fake/context") && request.method == QLatin1String("PUT")) {
        context = body;
        return json(200, ordered_json::object());
    }
    if (request.path == QLatin1String("/_fake/rabbit-config") && request.method == QLatin1String("PUT") &&
        body.is_object()) {
        rabbitConfig = body;
        return json(200, ordered_json::object());
    }
    if (request.path == QLatin1String("/_fake/terminal-config") && request.method == QLatin1String("PUT") &&
        body.is_object()) {
        terminalConfig = body;
        return json(200, ordered_json::object());
    }
    if (request.path == QLatin1String("/_fake/token-prefixes") && request.method == QLatin1String("PUT") &&
        body.is_object()) {
        accessTokenPrefix = QString::fromStdString(body.value("access", accessTokenPrefix.toStdString()));
        refreshTokenPrefix = QString::fromStdString(body.value("refresh", refreshTokenPrefix.toStdString()));
        return json(200, ordered_json::object());
    }
    if (request.path == QLatin1String("/_fake/release") && request.method == QLatin1String("POST"))
        return json(200, {{"released", releaseHeld()}});
    return detail(404, "Unknown control request");
}
