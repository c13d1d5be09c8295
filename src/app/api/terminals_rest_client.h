#pragma once

#include "app/models/connect.h"
#include "app/models/tasks.h"
#include "support/libs/rest/http_client.h"

// Client of the terminals service: registers the display as a component of its terminal, posts
// tasks and reads them back. A 401 is refreshed and repeated once before it reaches the caller.
class TerminalsRestClient {
public:
    TerminalsRestClient();

    QCoro::Task<ConnectResponse> sendConnect(QString componentKey, ConnectData data, QString terminalId);
    QCoro::Task<TaskResponse> sendTask(QString componentKey, TaskData data, QString terminalId,
                                       std::optional<bool> sync = std::nullopt);
    QCoro::Task<TaskResponse> getTask(QString taskId);

    HttpClient& httpClient() { return *client_; }

private:
    void configureHttpClient(HttpClient& client);
    QCoro::Task<nlohmann::ordered_json> fetchObject(RequestOptions options);

    std::shared_ptr<HttpClient> client_;
    QString baseUrl_;
};
