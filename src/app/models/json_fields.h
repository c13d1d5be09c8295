#pragma once

#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

// Reading the backend's records: a missing key or a value of the wrong type is a decoding failure
// naming the key; numbers may arrive in any JSON form (also exact decimals) and are truncated to
// integers.
namespace JsonFields {

class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

const nlohmann::ordered_json& required(const nlohmann::ordered_json& json, const char* key);
// nullptr when the key is missing or null.
const nlohmann::ordered_json* optional(const nlohmann::ordered_json& json, const char* key);

QString text(const nlohmann::ordered_json& json, const char* key);
std::optional<QString> textOrNull(const nlohmann::ordered_json& json, const char* key);
int64_t integer(const nlohmann::ordered_json& json, const char* key);
std::optional<int64_t> integerOrNull(const nlohmann::ordered_json& json, const char* key);
const nlohmann::ordered_json& object(const nlohmann::ordered_json& json, const char* key);

inline std::string utf8(const QString& value) {
    return value.toStdString();
}

} // namespace JsonFields
