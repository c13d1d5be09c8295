#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <stdexcept>

// A single GET without interceptors, for the brand configuration and its files. Every call uses a
// fresh network manager with the platform defaults (TLS verification always on).
struct PlainResponse {
    int statusCode = 0;
    QString reasonPhrase;
    QByteArray body;
};

// No HTTP answer at all: connection refused, TLS failure, time-out.
class PlainHttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace PlainHttp {
using Headers = QList<QPair<QByteArray, QByteArray>>;

// Answers with any HTTP status; throws PlainHttpError when the server did not answer.
QCoro::Task<PlainResponse> get(QUrl url, Headers headers = {});

// Certificates trusted in addition to the system's (a test's own server); empty by default.
void setExtraCaCertificates(const QList<QSslCertificate>& certificates);
} // namespace PlainHttp
