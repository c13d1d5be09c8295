#pragma once

#include "app/models/auth_data.h"
#include "support/libs/rest/http_client.h"

// Client of the identity service's token endpoint (password grant for the service account).
class AuthRestClient {
public:
    AuthRestClient();

    QCoro::Task<AuthData> getToken(QString password, QString realm, QString username);

    HttpClient& httpClient() { return *client_; }

private:
    std::shared_ptr<HttpClient> client_;
    QString baseUrl_;
    QString clientId_;
};
