/*
 * Starts a local HTTPS server in its constructor: it creates a key and certificate with the
 * openssl tool, loads them and binds the listening socket to the HTTP server. Tests address it
 * through origin().
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// An HTTPS server on 127.0.0.1 with a self-signed certificate made for the test; clients trust
// that certificate explicitly (never by switching verification off).
class HttpsTestServer {
public:
    HttpsTestServer() {
        const QString key = dir.filePath("key.pem");
        const QString cert = dir.filePath("cert.pem");
        QProcess openssl;
        // The key is left without a passphrase so QSslKey can read it directly. The IP entry in
        // subjectAltName lets host name verification accept 127.0.0.1.
        openssl.start("openssl",
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
                       "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            ADD_FAILURE() << "openssl failed: " << openssl.readAllStandardError().toStdString();
        certificate = QSslCertificate::fromPath(cert).value(0);
        QFile keyFile(key);
        keyFile.open(QIODevice::ReadOnly);
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setLocalCertificate(certificate);
        ssl.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        tcp = new QSslServer(&http); // owned by the HTTP server
        tcp->setSslConfiguration(ssl);
        // Port 0 makes the system pick a free port, which origin() then reports.
        if (!tcp->listen(QHostAddress::LocalHost, 0))
            ADD_FAILURE() << "cannot listen on 127.0.0.1";
        // QHttpServer accepts only a server that is already listening, so this comes after
        // listen().
        http.bind(tcp);
    }

    QString origin() const { return QStringLiteral("https://127.0.0.1:%1").arg(tcp->serverPort()); }

    QTemporaryDir dir;
    QSslCertificate certificate;
    QHttpServer http;
    QSslServer* tcp = nullptr;
};
