#pragma once

#include "app/models/payload.h"
#include "support/libs/rest/http_client.h"

// Client of the payloads service: exchanges a pairing code typed by the staff for the payload.
class PayloadsRestClient {
public:
    PayloadsRestClient();

    QCoro::Task<RootPayload> getPayload(QString code);

    HttpClient& httpClient() { return *client_; }

private:
    void configureHttpClient(HttpClient& client);

    std::shared_ptr<HttpClient> client_;
    QString baseUrl_;
};
