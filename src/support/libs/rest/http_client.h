#pragma once

#include "support/libs/rest/interceptor.h"

#include <QList>
#include <QSslCertificate>
#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

struct HttpBaseOptions {
    std::chrono::milliseconds connectTimeout{30000};
    std::chrono::milliseconds receiveTimeout{30000};
    std::chrono::milliseconds sendTimeout{30000};
};

// The HTTP client of the REST clients: QNetworkAccessManager on the UI event loop with an ordered
// interceptor chain. A status outside 2xx, a connection failure or a time-out fails with
// HttpException.
class HttpClient {
public:
    explicit HttpClient(HttpBaseOptions options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpBaseOptions& options() { return options_; }
    // Run in list order for requests, responses and errors alike; append or insert at the front.
    QList<std::shared_ptr<Interceptor>>& interceptors() { return interceptors_; }

    // Sends (or repeats) a request through the whole chain.
    QCoro::Task<HttpResponse> fetch(RequestOptions options);

    // Certificate authorities trusted in addition to the system's, by every client and plain
    // request of the process (an installation's own CA; tests' generated ones). Verification itself
    // is never switched off.
    static void setAdditionalCaCertificates(QList<QSslCertificate> certificates);
    static const QList<QSslCertificate>& additionalCaCertificates();
    static void applyTrust(QNetworkRequest& request);

    // Sends one request without interceptors; the raw transport step of fetch.
    static QCoro::Task<HttpResponse> transmit(QNetworkAccessManager& network, RequestOptions options,
                                              HttpBaseOptions timeouts);

private:
    HttpBaseOptions options_;
    QList<std::shared_ptr<Interceptor>> interceptors_;
    std::unique_ptr<QNetworkAccessManager> network_;
};
