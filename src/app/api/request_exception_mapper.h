#pragma once

#include "support/libs/rest/request_exception.h"

// Reads the user text and the machine key out of a backend's error answer.
class RequestExceptionMapper : public RequestExceptionMapperBase {
public:
    RequestException instanceException(const HttpResponse& response) const override;

private:
    static std::optional<QString> getErrorKey(const nlohmann::ordered_json& body);
    static QString getApiErrorMessages(const nlohmann::ordered_json& body);
};
