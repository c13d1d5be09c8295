#include "e2e/e2e_fixture.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QUuid>
#include <functional>
#include <vector>

using namespace e2e;

// Where the display's secrets may legitimately travel, and nowhere else:
// - the service-account password: the form of the token request to the identity service;
// - an access token: the "Authorization: Bearer" header of the terminals and payloads calls;
// - the Loki password: inside "Basic " + Base64(user:password), the "Authorization" header of the
//   log pushes;
// - the error-reporting key: the "X-Sentry-Auth" header of the error reports;
// - the broker password: the broker's PLAIN login, never an HTTP request;
// - the refresh tokens, the settings PINs (settings file, connect answer, update_config), the
//   configuration server key and the design tool's token: nowhere in this run.
// No log line (standard error or the log file), no other header, body, path or query, and no
// file under the data or home folder holds any of them in the clear or Base64 encoded; the
// protected store keeps the token record and the connect answer sealed.

namespace {
QString randomText(int length) {
    QString text;
    while (text.size() < length)
        text += QUuid::createUuid().toString(QUuid::Id128);
    return text.left(length);
}

QString randomDigits(int length) {
    QString digits = QString::number(QRandomGenerator::global()->bounded(1, 10));
    while (digits.size() < length)
        digits += QString::number(QRandomGenerator::global()->bounded(10));
    return digits;
}

QString libfaketimePath() {
    for (const char* path :
         {"/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1",
          "/usr/lib/aarch64-linux-gnu/faketime/libfaketimeMT.so.1", "/usr/lib/faketime/libfaketimeMT.so.1"})
        if (QFile::exists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    return {};
}

// Sets variables of this process's environment, which startDisplay hands on to the display, and
// takes them back when it goes.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const QHash<QString, QString>& variables)
        : names_(variables.keys()) {
        for (auto it = variables.begin(); it != variables.end(); ++it)
            qputenv(it.key().toLatin1().constData(), it.value().toUtf8());
    }
    ~ScopedEnvironment() {
        for (const QString& name : names_)
            qunsetenv(name.toLatin1().constData());
    }

private:
    QStringList names_;
};

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

const QString tokenPath = QStringLiteral("/realms/master/protocol/openid-connect/token");
const QString lokiPushPath = QStringLiteral("/loki/api/v1/push/mobile");
const QString subscribed = QStringLiteral("sendSubscribe[ручной] контекст применен");
} // namespace

class SecretsE2E : public GuestScreenE2E {
protected:
    // One secret and the texts that betray it: itself and its Base64 forms.
    struct Secret {
        QString name;
        QByteArray value;
    };

    void TearDown() override {
        GuestScreenE2E::TearDown();
        if (!brokerUser_.isEmpty())
            runTool(QStringLiteral("rabbitmqctl"), {"-q", "delete_user", brokerUser_});
    }

    // Distinctive values for every secret: the settings file, the fake's tokens, the connect
    // answer (a broker account of its own on the local broker, and a settings PIN), and a PIN for
    // the update_config message. False (the test is skipped) when the broker cannot be managed.
    bool setUpSecrets() {
        accessPrefix_ = "AccTok" + randomText(14);
        refreshPrefix_ = "RefTok" + randomText(14);
        brokerPassword_ = "BrkPw-" + randomText(20);
        connectPin_ = "PinConn-" + randomText(16);
        updatePin_ = "PinUpd-" + randomText(16);
        numericPin_ = randomDigits(16);
        cutPin_ = "PinCut-" + randomText(16);
        settingsPin_ = "PinCfg-" + randomText(16);
        lokiPassword_ = "LokiPw-" + randomText(20);
        dsnKey_ = "dsnkey" + randomText(26);
        debugKey_ = randomText(8) + "." + randomText(32);
        figmaToken_ = "figd_" + randomText(40);

        const QString user = "gs-e2e-" + randomText(12);
        if (!runTool(QStringLiteral("rabbitmqctl"), {"-q", "add_user", user, brokerPassword_}).ok)
            return false;
        brokerUser_ = user;
        if (!runTool(QStringLiteral("rabbitmqctl"),
                     {"-q", "set_permissions", "-p", "/", user, ".*", ".*", ".*"})
                 .ok)
            return false;

        fake.control("PUT", "/_fake/token-prefixes",
                     {{"access", accessPrefix_.toStdString()}, {"refresh", refreshPrefix_.toStdString()}});
        fake.control("PUT", "/_fake/rabbit-config",
                     {{"user", user.toStdString()},
                      {"password", brokerPassword_.toStdString()},
                      {"vhost", "/"},
                      {"host", "127.0.0.1"},
                      {"port", "5672"}});
        fake.control(
            "PUT", "/_fake/terminal-config",
            {{"data", {{"settings_pin", connectPin_.toStdString()}, {"session_timeout_minutes", 30}}}});
        // The Loki server takes every push.
        fake.control("POST", "/_fake/rules",
                     {{"method", "POST"}, {"path", "^/loki/api/v1/push"}, {"status", 204}, {"times", -1}});

        settings_ = Json::parse(readAll(settingsFile()).toStdString(), nullptr, false);
        EXPECT_TRUE(settings_.is_object());
        const std::string base = fake.baseUrl().toStdString();
        settings_["error_reporting_dsn"] =
            QString(fake.baseUrl()).replace("://", "://" + dsnKey_ + "@").append("/7").toStdString();
        settings_["loki_url"] = base;
        settings_["loki_user"] = "e2e";
        settings_["loki_password"] = lokiPassword_.toStdString();
        settings_["figma_token"] = figmaToken_.toStdString();
        settings_["figma_api_url"] = base;
        settings_["dev_config_key"] = ("Api-Key " + debugKey_).toStdString();
        settings_["settings_pin"] = settingsPin_.toStdString();
        EXPECT_EQ(settings_.value("service_account_password", ""), servicePassword().toStdString());
        EXPECT_TRUE(writeAll(settingsFile(), QByteArray::fromStdString(settings_.dump(2))));

        // Support has switched the log file on earlier: every line also goes to app_logs.txt.
        QDir().mkpath(dataDir());
        QSettings preferences(QDir(dataDir()).filePath("preferences.ini"), QSettings::IniFormat);
        preferences.setValue("ServiceDebug.keyCachedLogsInFile", true);
        preferences.sync();
        return preferences.status() == QSettings::NoError;
    }

    QList<Secret> secrets() const {
        QList<Secret> list = {
            {"service-account password", servicePassword().toUtf8()},
            {"access token", accessPrefix_.toUtf8()},
            {"refresh token", refreshPrefix_.toUtf8()},
            {"broker password", brokerPassword_.toUtf8()},
            {"settings PIN of the connect answer", connectPin_.toUtf8()},
            {"settings PIN of update_config", updatePin_.toUtf8()},
            {"settings PIN of a broken update_config", numericPin_.toUtf8()},
            {"settings PIN of a broken update_config", cutPin_.toUtf8()},
            {"settings PIN of the settings file", settingsPin_.toUtf8()},
            {"Loki password", lokiPassword_.toUtf8()},
            {"error-reporting key", dsnKey_.toUtf8()},
            {"configuration server key", debugKey_.toUtf8()},
            {"configuration server key", ("Api-Key " + debugKey_).toUtf8()},
            {"design tool token", figmaToken_.toUtf8()},
        };
        // Whole tokens as issued, for their Base64 forms (a prefix alone encodes differently).
        for (const QString& token : issuedTokens_)
            list.append({token.startsWith(accessPrefix_) ? "access token" : "refresh token", token.toUtf8()});
        return list;
    }

    // The secrets found in the text, each once, as "<name> (<form>)".
    QStringList secretsIn(const QByteArray& text, const QSet<QString>& allowed = {}) const {
        QStringList found;
        for (const Secret& secret : secrets()) {
            if (allowed.contains(secret.name))
                continue;
            const QList<QPair<const char*, QByteArray>> forms = {
                {"in the clear", secret.value},
                {"Base64", secret.value.toBase64()},
                {"Base64url",
                 secret.value.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)},
            };
            for (const auto& [form, needle] : forms)
                if (text.contains(needle)) {
                    found << secret.name + " (" + form + ")";
                    break;
                }
        }
        found.removeDuplicates();
        return found;
    }

    void note(const QString& where, const QStringList& found) {
        for (const QString& secret : found)
            leaks_.insert(where + ": " + secret);
    }

    // Tokens the fake issued, learnt from the calls that carried them.
    void learnTokens() {
        for (const Json& request : fake.requestsTo("", "/api/v1/")) {
            const QString authorization = QString::fromStdString(requestHeader(request, "Authorization"));
            if (!authorization.startsWith("Bearer " + accessPrefix_))
                continue;
            const QString token = authorization.mid(7);
            if (!issuedTokens_.contains(token))
                issuedTokens_ << token << refreshPrefix_ + token.mid(accessPrefix_.size()).section('-', 0, 1);
        }
        issuedTokens_.removeDuplicates();
    }

    // Every file under the data and home folders (the log file among them), as bytes.
    void scanFolders(const QString& moment) {
        for (const QString& root : {dataDir(), homeDir()}) {
            QDirIterator files(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString path = files.next();
                note(moment + ", file " + QDir(root).relativeFilePath(path) + " in " +
                         QFileInfo(root).fileName(),
                     secretsIn(readAll(path)));
            }
        }
    }

    // Every request the fake received: path and query, headers and body, less what legitimately
    // carries a secret (see the top of this file).
    void scanRequests() {
        static const QRegularExpression reportPath(QStringLiteral("^/api/[^/]+/store/?$"));
        for (const Json& request : fake.requestsTo("", "")) {
            const QString path = QString::fromStdString(request.value("path", ""));
            const QString where = QString::fromStdString(request.value("method", "")) + ' ' + path;
            note(where + " path or query",
                 secretsIn((path + '?' + QString::fromStdString(request.value("query", ""))).toUtf8()));
            QSet<QString> inBody;
            if (path == tokenPath)
                inBody << "service-account password";
            note(where + " body", secretsIn(QByteArray::fromStdString(request.value("body", "")), inBody));
            const Json headers = request.value("headers", Json::object());
            for (const auto& [name, value] : headers.items()) {
                const QString headerName = QString::fromStdString(name);
                QSet<QString> inHeader;
                if (headerName.compare("Authorization", Qt::CaseInsensitive) == 0 &&
                    path.startsWith("/api/v1/"))
                    inHeader << "access token";
                if (headerName.compare("Authorization", Qt::CaseInsensitive) == 0 && path == lokiPushPath)
                    inHeader << "Loki password";
                if (headerName.compare("X-Sentry-Auth", Qt::CaseInsensitive) == 0 &&
                    reportPath.match(path).hasMatch())
                    inHeader << "error-reporting key";
                note(where + " header " + headerName,
                     secretsIn(QByteArray::fromStdString(value.get<std::string>()), inHeader));
            }
        }
        for (const Json& event : fake.control("GET", "/_fake/events"))
            note("error report event", secretsIn(QByteArray::fromStdString(event.dump())));
    }

    void scanLog() {
        const QStringList lines = logLinesWith(QString());
        for (qsizetype i = 0; i < lines.size(); ++i)
            note(QStringLiteral("log line %1 [%2]").arg(i + 1).arg(lines[i].left(160)),
                 secretsIn(lines[i].toUtf8()));
    }

    void expectNoLeaks() {
        // The sweep recognises what it looks for: the settings file holds these secrets.
        const QStringList inSettings = secretsIn(QByteArray::fromStdString(settings_.dump()));
        for (const char* name :
             {"service-account password", "Loki password", "error-reporting key", "configuration server key",
              "design tool token", "settings PIN of the settings file"})
            EXPECT_TRUE(inSettings.contains(QString::fromLatin1(name) + " (in the clear)")) << name;
        learnTokens();
        scanLog();
        scanRequests();
        scanFolders("at the end");
        QStringList list = leaks_.values();
        list.sort();
        EXPECT_TRUE(list.isEmpty()) << "secrets found where they do not belong:\n"
                                    << list.join('\n').toStdString();
    }

    // The POS plug-in changes the display's settings PIN through the broker.
    void publishPinUpdate() {
        const Json message = {
            {"method", "update_config"},
            {"data",
             {{"terminal_id", displayTerminalId.toStdString()},
              {"key", "guest-screen-app"},
              {"data", {{"settings_pin", updatePin_.toStdString()}, {"session_timeout_minutes", 17}}}}}};
        ASSERT_TRUE(broker::publish(queue, QByteArray::fromStdString(message.dump())));
        ASSERT_TRUE(waitForLog(R"(data [{"session_timeout_minutes":17}])")) << "the update was not applied";
    }

    // Broken update messages that still carry a PIN: one whose PIN is a number, one cut off inside
    // the PIN. Both are refused, logged and reported.
    void publishBrokenPinUpdates() {
        const QByteArray start = R"({"method":"update_config","data":{"terminal_id":")" +
                                 displayTerminalId.toUtf8() +
                                 R"(","key":"guest-screen-app","data":{"settings_pin":)";
        int refused = logCount("Failed decode payload");
        for (const QByteArray& message :
             {start + numericPin_.toUtf8() + "}}}", start + '"' + cutPin_.toUtf8()}) {
            ASSERT_TRUE(broker::publish(queue, message));
            ASSERT_TRUE(waitForLog("Failed decode payload", ++refused)) << message.toStdString();
        }
    }

    // The secrets were really in use: the token form carried the password, the calls the tokens,
    // the reports the key, the protected store the token record and the connect answer.
    void expectSecretsInUse() {
        const Json tokens = fake.requestsTo("POST", tokenPath);
        ASSERT_FALSE(tokens.empty());
        EXPECT_TRUE(
            QString::fromStdString(tokens[0].value("body", "")).contains("password=" + servicePassword()));
        bool bearer = false;
        for (const Json& request : fake.requestsTo("", "/api/v1/"))
            bearer = bearer || requestHeader(request, "Authorization")
                                   .starts_with(("Bearer " + accessPrefix_).toStdString());
        EXPECT_TRUE(bearer) << "no call carried an issued token";
        const QByteArray store = readAll(QDir(dataDir()).filePath("protected.json"));
        EXPECT_TRUE(store.contains("ServiceAuth.keyStorageAuthData") &&
                    store.contains("ServiceTerminals.keyStorage"))
            << store.toStdString();
    }

    QString accessPrefix_;
    QString refreshPrefix_;
    QString brokerPassword_;
    QString connectPin_;
    QString updatePin_;
    QString numericPin_;
    QString cutPin_;
    QString settingsPin_;
    QString lokiPassword_;
    QString dsnKey_;
    QString debugKey_;
    QString figmaToken_;
    QString brokerUser_;
    Json settings_;
    QStringList issuedTokens_;
    QSet<QString> leaks_;
};

// Pairing with a failed token request (reported to the error service), a refresh after a 401, the
// subscribe and a PIN update over the broker; then restarts on damaged stored values and on
// damaged settings files that still hold every secret. No secret reaches a log line, a request
// where it does not belong, an error report or a file in the clear.
TEST_F(SecretsE2E, SecretsStayOutOfLogsRequestsReportsAndFiles) {
    if (!setUpSecrets())
        GTEST_SKIP() << "rabbitmqctl cannot add a broker account (it needs the broker's Erlang cookie)";
    // The identity service fails once (the failure is reported); the first subscribe meets a 401,
    // so the display fetches a new token and repeats it.
    fake.answer("POST", "/token$", 500, {{"error", "down"}}, 1);
    fake.answer("POST", "/components/iiko-plugin/tasks$", 401, {{"detail", "Not authenticated"}}, 1);
    startDisplay();
    ASSERT_TRUE(waitForLog("Failed get new token"));
    openQueueOnConnect();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitForLog(subscribed)) << "the subscribe answer was not applied";
    EXPECT_TRUE(waitForLog("[RefreshTokenInterceptor] Repeat request after refresh token"));
    EXPECT_EQ(fake.requestsTo("POST", tokenPath).size(), 3u);
    publishPinUpdate();
    ASSERT_FALSE(HasFatalFailure());
    publishBrokenPinUpdates();
    ASSERT_FALSE(HasFatalFailure());
    // The failed token request reached the error service, with the key in its header.
    Json reports;
    EXPECT_TRUE(waitFor([&] {
        reports = fake.requestsTo("POST", "/api/7/store");
        return !reports.empty();
    })) << "no error report arrived";
    if (!reports.empty())
        EXPECT_NE(requestHeader(reports[0], "X-Sentry-Auth").find("sentry_key=" + dsnKey_.toStdString()),
                  std::string::npos);
    EXPECT_TRUE(waitFor([&] {
        return readAll(QDir(homeDir()).filePath("Documents/app_logs.txt")).contains(subscribed.toUtf8());
    })) << "the log file does not follow the log";
    expectSecretsInUse();
    learnTokens();
    scanFolders("paired");

    // Damaged stored values: the sealed token record and connect answer swapped (each decrypts to
    // the other's text, which does not decode), then a protected store file cut short.
    const QString storePath = QDir(dataDir()).filePath("protected.json");
    struct Damage {
        const char* name;
        std::function<QByteArray(const QByteArray&)> apply;
        const char* logged;
    };
    const std::vector<Damage> damages = {
        {"swapped",
         [](const QByteArray& bytes) {
             Json store = Json::parse(bytes.toStdString(), nullptr, false);
             std::swap(store["ServiceAuth.keyStorageAuthData"], store["ServiceTerminals.keyStorage"]);
             return QByteArray::fromStdString(store.dump(2));
         },
         "Stored token cannot be read"},
        {"cut short", [](const QByteArray& bytes) { return bytes.left(bytes.size() / 2); },
         "protected value unreadable, read as absent[ServiceAuth.keyStorageAuthData]"},
    };
    int applied = logCount(subscribed);
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        stopDisplay();
        ASSERT_TRUE(writeAll(storePath, damage.apply(readAll(storePath))));
        startDisplay();
        EXPECT_TRUE(waitForLog(QString::fromLatin1(damage.logged)));
        ASSERT_TRUE(waitForLog(subscribed, ++applied)) << "no new pairing after the damage";
        learnTokens();
        scanFolders(QStringLiteral("paired again after the store was %1").arg(damage.name));
    }
    EXPECT_TRUE(waitForLog("Не удалось прочитать сохраненный ответ connect"));

    // Damaged settings files that still hold every secret: a line break inside the Loki password,
    // and a file that ends inside the service-account password.
    const QByteArray good = readAll(settingsFile());
    const QByteArray loki = "\"" + lokiPassword_.toUtf8() + "\"";
    const QByteArray password = "\"" + servicePassword().toUtf8() + "\"";
    const std::vector<std::pair<const char*, QByteArray>> settingsDamages = {
        {"a line break in a text", QByteArray(good).replace(loki, loki.chopped(1) + "\n\"")},
        {"cut inside a text", good.left(good.indexOf(password) + password.size() - 1)},
    };
    const QString alert = QStringLiteral("WidgetAlert: Создано окно ошибки");
    int refused = 0;
    for (const auto& [name, bytes] : settingsDamages) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(bytes.contains(servicePassword().toUtf8()));
        stopDisplay();
        ASSERT_TRUE(writeAll(settingsFile(), bytes));
        const int alerts = logCount(alert);
        startDisplay();
        ASSERT_TRUE(waitForLog("is not valid JSON, defaults are used", ++refused));
        // Without addresses the start-up check fails; its failure is logged too.
        EXPECT_TRUE(waitForLog(alert, alerts + 1));
        scanFolders(
            QStringLiteral("after a start on a settings file with %1").arg(QString::fromLatin1(name)));
    }

    expectNoLeaks();
}

// The log push, which holds every record of the run, carries no secret; the Loki password goes
// only into its Authorization header. The display runs on a clock that the test moves past the
// five minutes to the first push.
TEST_F(SecretsE2E, LogPushCarriesNoSecret) {
    const QString faketime = libfaketimePath();
    if (faketime.isEmpty())
        GTEST_SKIP() << "libfaketime is not installed (apt-get install libfaketime)";
    if (!setUpSecrets())
        GTEST_SKIP() << "rabbitmqctl cannot add a broker account (it needs the broker's Erlang cookie)";
    fake.answer("POST", "/components/iiko-plugin/tasks$", 401, {{"detail", "Not authenticated"}}, 1);
    const QString clock = QFileInfo(homeDir()).dir().filePath("faketime");
    ASSERT_TRUE(writeAll(clock, "+0\n"));
    {
        const ScopedEnvironment environment(
            {{"LD_PRELOAD", faketime}, {"FAKETIME_TIMESTAMP_FILE", clock}, {"FAKETIME_CACHE_DURATION", "1"}});
        startDisplay();
    }
    openQueueOnConnect();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitForLog(subscribed)) << "the subscribe answer was not applied";
    publishPinUpdate();
    ASSERT_FALSE(HasFatalFailure());
    publishBrokenPinUpdates();
    ASSERT_FALSE(HasFatalFailure());

    // Six and a half minutes later, for the display.
    ASSERT_TRUE(writeAll(clock, "+390\n"));
    Json pushes;
    QElapsedTimer sinceKey;
    EXPECT_TRUE(waitFor(
        [&] {
            // A key press wakes the display's event loop, which then finds its timers due.
            if (!sinceKey.isValid() || sinceKey.elapsed() > 1000) {
                key("shift");
                sinceKey.start();
            }
            pushes = fake.requestsTo("POST", lokiPushPath);
            return !pushes.empty();
        },
        60s))
        << "no log push arrived";
    ASSERT_FALSE(pushes.empty());
    const Json& push = pushes[0];
    EXPECT_EQ(requestHeader(push, "Authorization"),
              ("Basic " + ("e2e:" + lokiPassword_).toUtf8().toBase64()).toStdString());
    const QString body = QString::fromStdString(push.value("body", ""));
    EXPECT_TRUE(body.contains("Rabbit startListen") && body.contains("RefreshTokenInterceptor") &&
                body.contains("session_timeout_minutes") && body.contains("Failed decode payload"))
        << "the push does not hold the run's log";
    expectSecretsInUse();
    expectNoLeaks();
}
