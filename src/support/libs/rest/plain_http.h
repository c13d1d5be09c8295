#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QUrl>
#include <chrono>
#include <nlohmann/json.hpp>

// Single requests without interceptors, for the log shipper and the configuration loader. A
// transport failure throws HttpException without a response; any status is returned, not thrown.
namespace PlainHttp {

struct GetResult {
    int statusCode = 0;
    QString reasonPhrase;
    QByteArray body;
    // The body decoded as JSON; null when it is not JSON.
    nlohmann::ordered_json json;
};

struct PostResult {
    int statusCode = 0;
    QString body;
};

QCoro::Task<GetResult> get(QUrl url, QMap<QString, QString> headers = {},
                           std::chrono::milliseconds timeout = std::chrono::seconds(30));
QCoro::Task<PostResult> post(QUrl url, nlohmann::ordered_json body, QMap<QString, QString> headers = {},
                             std::chrono::milliseconds timeout = std::chrono::seconds(30));

} // namespace PlainHttp
