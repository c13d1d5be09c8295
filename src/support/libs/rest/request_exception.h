#pragma once

#include "support/libs/rest/http_response.h"

#include <exception>
#include <string>

// An API error: the failed answer with the text for the user and the machine key from its body.
class RequestException : public std::exception {
public:
    RequestException(HttpResponse response, QString displayText, std::optional<QString> key)
        : response(std::move(response))
        , displayText(std::move(displayText))
        , key(std::move(key))
        , text_(toString().toStdString()) {}

    // "RequestException displayText[...] key[...]" (an absent key as "null").
    QString toString() const {
        return "RequestException displayText[" + displayText + "] key[" +
               (key ? *key : QStringLiteral("null")) + "]";
    }
    const char* what() const noexcept override { return text_.c_str(); }

    HttpResponse response;
    QString displayText;
    std::optional<QString> key;

private:
    std::string text_;
};

// Turns a failed HTTP answer into the API error the user sees.
class RequestExceptionMapperBase {
public:
    virtual ~RequestExceptionMapperBase() = default;
    virtual RequestException instanceException(const HttpResponse& response) const = 0;
};
