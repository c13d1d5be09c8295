#pragma once

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <nlohmann/json.hpp>

class QHttpServerResponder;

// A stand-in for the display's backend on one port: the identity token endpoint, the terminals
// service (connect, tasks with "sync", task read-back), the payloads service and an
// error-reporting intake. Answers can be programmed (status, body, delay, how many times, held
// until released), issued tokens can be expired, and every request is recorded. Over TLS when
// given a certificate.
class FakeBackend : public QAbstractHttpServer {
    Q_OBJECT
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        int delayMs = 0;
        // Answer as the built-in behaviour would; the rule only adds its delay or hold.
        bool passThrough = false;
        // Kept unanswered until releaseHeld(): a test can act while the client waits.
        bool hold = false;
    };

    // A programmed answer for requests whose method (empty: any) and path match; used `times`
    // times (-1: always). Checked before the built-in behaviour.
    struct Rule {
        QString method;
        QRegularExpression path;
        Answer answer;
        int times = 1;
    };

    struct Recorded {
        QString method;
        QString path;
        QString query;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray& name) const;
        // The body as JSON; null when it is not JSON.
        nlohmann::ordered_json json() const;
        // Form fields of an "application/x-www-form-urlencoded" body.
        QHash<QString, QString> form() const;
    };

    // The one service account the identity endpoint accepts.
    struct Account {
        QString realm = QStringLiteral("master");
        QString clientId = QStringLiteral("services-cli");
        QString user = QStringLiteral("guest-screen-app");
        QString password;
    };

    explicit FakeBackend(QObject* parent = nullptr);

    // Listens on 127.0.0.1 (port 0: any free one); TLS when certificate and key files (PEM) are
    // given. Returns the port, 0 on failure.
    quint16 start(quint16 port = 0, const QString& certificatePath = {}, const QString& keyPath = {});
    QString baseUrl() const;

    Account account;
    // Lifetime reported and enforced for new access tokens.
    int tokenLifetimeSeconds = 300;
    // How issued tokens begin: access tokens read "<access prefix>-<n>-<random>", refresh tokens
    // "<refresh prefix>-<n>".
    QString accessTokenPrefix = QStringLiteral("access");
    QString refreshTokenPrefix = QStringLiteral("refresh");
    // Broker settings returned by connect (the "rabbit_mq_config" object).
    nlohmann::ordered_json rabbitConfig;
    // Remote settings returned by connect (the "config" object).
    nlohmann::ordered_json terminalConfig = nlohmann::ordered_json::object();
    // The order context a completed subscribe task carries as its result.
    nlohmann::ordered_json context = nlohmann::ordered_json::object();
    // Status a posted "guest_screen_ping" task is reported with, on posting and on read-back.
    int pingStatus = 1;

    void addRule(Rule rule);
    // Shorthand: answer the next `times` matching requests like this.
    void answerNext(const QString& method, const QString& pathPattern, Answer answer, int times = 1);
    void clearRules();
    // Sends the answers of held requests whose clients still wait; returns how many were sent.
    int releaseHeld();
    void setPayload(const QString& code, nlohmann::ordered_json rootPayload);
    // Every issued access token stops being accepted (as if it had expired).
    void expireTokens();
    const QStringList& issuedTokens() const { return issuedTokens_; }

    const QList<Recorded>& requests() const { return requests_; }
    // Recorded requests whose method matches (empty: any) and whose path contains the text.
    QList<Recorded> requestsTo(const QString& method, const QString& pathPart) const;
    void clearRequests() { requests_.clear(); }
    // Ids of the stored tasks of one method, in posting order.
    QStringList taskIds(const QString& method) const;
    // Changes how a stored task reads back (its status, and its result unless null).
    void setTaskStatus(const QString& taskId, int status,
                       const nlohmann::ordered_json& result = nlohmann::ordered_json());
    // Events received by the error-reporting intake.
    const QList<nlohmann::ordered_json>& reportedEvents() const { return events_; }

Q_SIGNALS:
    void requestRecorded();
    void eventReported();

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    Answer route(const Recorded& request);
    Answer control(const Recorded& request);
    Answer token(const Recorded& request);
    Answer connect(const Recorded& request, const QString& terminalId, const QString& component);
    Answer postTask(const Recorded& request, const QString& terminalId, const QString& component);
    Answer intake(const Recorded& request);
    bool authorized(const Recorded& request) const;
    Answer builtIn(const Recorded& request);
    void respond(const QHttpServerRequest& request, QTcpSocket* socket, const Answer& answer);
    void write(QHttpServerResponder* responder, const Answer& answer);

    // An answer kept back by a "hold" rule, with the client's socket to check it still waits.
    struct Held {
        QHttpServerResponder* responder;
        QPointer<QTcpSocket> socket;
        Answer answer;
    };

    bool tls_ = false;
    QList<Rule> rules_;
    QHash<QString, nlohmann::ordered_json> payloads_;
    QHash<QString, nlohmann::ordered_json> tasks_;
    QStringList taskOrder_;
    QHash<QString, QDateTime> validTokens_;
    QStringList issuedTokens_;
    QList<Recorded> requests_;
    QList<Held> held_;
    QList<nlohmann::ordered_json> events_;
    int counter_ = 0;
};
