#pragma once

#include "support/libs/rest/any_error.h"
#include "support/libs/rest/request_exception.h"

#include <optional>

// The outcome of one sending: at most one of the four value fields is set.
template <typename T> struct ResponseDetails {
    std::optional<T> data;
    std::optional<AnyError> errorNetwork;
    std::optional<AnyError> errorInternal;
    std::optional<RequestException> exception;
    bool isError = false;

    static ResponseDetails success(T value) {
        ResponseDetails details;
        details.data = std::move(value);
        return details;
    }
};

// Handles one kind of error; a specific one (isDefault false) runs before the defaults.
template <typename E> struct ErrorExecutor {
    std::optional<int> forCode;
    std::optional<QString> forKey;
    std::optional<QString> forKeyPart;
    std::optional<QString> forApiData;
    std::optional<QString> forApiDataPart;
    std::optional<QString> displayText;
    std::function<std::optional<QString>(const E&)> displayTextProvider = [](const E&) {
        return std::optional<QString>();
    };
    bool isDefault = false;
    std::function<void(const E&)> handler;
};
