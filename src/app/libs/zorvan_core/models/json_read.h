#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

// Strict readers for the brand documents: a missing or null key gives nothing, a value of another
// JSON type fails the whole read with JsonTypeError.
class JsonTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace JsonRead {
using Json = nlohmann::ordered_json;

// The value under the key, or nothing when it is missing or null.
const Json* find(const Json& object, const char* key);

// Throws JsonTypeError unless the value is an object.
const Json& requireObject(const Json& value, const QString& what);

std::optional<QString> optString(const Json& object, const char* key);
QString string(const Json& object, const char* key); // "" when missing
const Json* optObject(const Json& object, const char* key);
const Json* optArray(const Json& object, const char* key);
// A number truncated to an integer; 0 when missing.
long long integer(const Json& object, const char* key);
QStringList stringList(const Json& value, const QString& what);

QString typeName(const Json& value);
} // namespace JsonRead
