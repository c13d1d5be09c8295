/*
 * Sends one GET through a network manager that lives only as long as the call, and tells an HTTP
 * answer of any status from no answer by whether Qt recorded a status code.
 */
#include "app/libs/zorvan_core/tools/plain_http.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <memory>

namespace {
// Qt's transfer timeout aborts the request when no data moves for this long, here 30 seconds; it
// does not cap the total duration.
constexpr int kTimeoutMs = 30000;

QList<QSslCertificate>& extraCaCertificates() {
    static QList<QSslCertificate> certificates;
    return certificates;
}
} // namespace

namespace PlainHttp {

void setExtraCaCertificates(const QList<QSslCertificate>& certificates) {
    extraCaCertificates() = certificates;
}

QCoro::Task<PlainResponse> get(QUrl url, Headers headers) {
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMs);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    // The added certificates extend a copy of the default TLS configuration, so other requests in
    // the process are unaffected.
    if (!extraCaCertificates().isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(extraCaCertificates());
        request.setSslConfiguration(ssl);
    }

    // Declared after the manager so that it is destroyed first; the manager is the reply's parent
    // and would otherwise delete it too.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    co_await reply.get();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // User info and query are cut from the address because they can hold credentials and this text
    // may end up in logs.
    if (!status.isValid())
        throw PlainHttpError(
            QString::fromUtf8("GET %1 failed: %2")
                .arg(url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery), reply->errorString())
                .toStdString());
    PlainResponse response;
    response.statusCode = status.toInt();
    response.reasonPhrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    response.body = reply->readAll();
    co_return response;
}

} // namespace PlainHttp
