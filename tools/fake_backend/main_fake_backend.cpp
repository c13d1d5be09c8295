#include "fake_backend.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

// Runs the fake backend until interrupted. Program it over HTTP under /_fake/: POST /_fake/rules,
// GET /_fake/requests, GET /_fake/events, POST /_fake/expire-tokens, POST /_fake/reset,
// PUT /_fake/payloads/<code>, PUT /_fake/context, PUT /_fake/rabbit-config,
// PUT /_fake/terminal-config, POST /_fake/release (answers the requests a "hold" rule kept),
// PUT /_fake/token-prefixes ({"access": ..., "refresh": ...}: how issued tokens begin).
// A rule's JSON: "method", "path" (a pattern), "status", "body" (text or JSON) or "body_base64",
// "content_type", "delay_ms", "times" (-1: always), "pass_through" (built-in answer) and "hold".
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Fake identity, terminals, payloads and error-reporting services.");
    parser.addHelpOption();
    parser.addOption({"port", "Port on 127.0.0.1 (0: any free one).", "port", "0"});
    parser.addOption({"tls-cert", "PEM certificate: serve HTTPS.", "file"});
    parser.addOption({"tls-key", "PEM private key of the certificate.", "file"});
    parser.addOption({"realm", "Identity realm.", "realm", "master"});
    parser.addOption({"client-id", "Accepted OAuth client id.", "id", "services-cli"});
    parser.addOption({"user", "Accepted service-account user.", "user", "guest-screen-app"});
    parser.addOption(
        {"password-file", "File whose first line is the accepted service-account password.", "file"});
    parser.addOption({"token-lifetime", "Access token lifetime in seconds.", "seconds", "300"});
    parser.process(app);

    FakeBackend backend;
    backend.account.realm = parser.value("realm");
    backend.account.clientId = parser.value("client-id");
    backend.account.user = parser.value("user");
    backend.tokenLifetimeSeconds = parser.value("token-lifetime").toInt();
    if (parser.isSet("password-file")) {
        QFile file(parser.value("password-file"));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "Cannot read the password file\n");
            return 2;
        }
        backend.account.password = QString::fromUtf8(file.readLine()).trimmed();
    }
    const quint16 port = backend.start(static_cast<quint16>(parser.value("port").toUInt()),
                                       parser.value("tls-cert"), parser.value("tls-key"));
    if (port == 0) {
        std::fprintf(stderr, "Cannot listen (port taken, or unusable certificate or key)\n");
        return 1;
    }
    std::printf("listening on %s\n", backend.baseUrl().toUtf8().constData());
    std::fflush(stdout);
    return app.exec();
}
