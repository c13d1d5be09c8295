#pragma once

#include "support/libs/rest/http_exception.h"

// Reports a failed HTTP call to the error-reporting client with its request and answer. Called
// directly by the app request and the token refresh; it never changes the call's outcome.
class FailedRequestInterceptor {
public:
    // How long a body may be to be attached: never, up to 4000 or 10000 characters, or any length.
    enum class BodyLimit { none, small, medium, always };

    FailedRequestInterceptor(BodyLimit requestBodies, BodyLimit responseBodies)
        : requestBodies_(requestBodies)
        , responseBodies_(responseBodies) {}

    void onError(const HttpException& error) const;

    // The event sent for an error with an answer.
    nlohmann::ordered_json buildEvent(const HttpException& error) const;

    static bool fits(BodyLimit limit, qsizetype length);

private:
    BodyLimit requestBodies_;
    BodyLimit responseBodies_;
};
