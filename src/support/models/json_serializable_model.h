#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <string>

// Base of the JSON records. Two records are equal when their encoded texts are identical, so the
// order of keys counts and records of different classes with the same JSON are equal.
class JsonSerializableModel {
public:
    virtual ~JsonSerializableModel() = default;

    // The record's JSON object, keys in the record's field order.
    virtual nlohmann::ordered_json toJson() const = 0;
    virtual QString className() const = 0;

    std::string toJsonString() const;
    // Class name, ": ", then the JSON text.
    QString toString() const;

    friend bool operator==(const JsonSerializableModel& a, const JsonSerializableModel& b) {
        return a.toJsonString() == b.toJsonString();
    }

protected:
    JsonSerializableModel() = default;
    JsonSerializableModel(const JsonSerializableModel&) = default;
    JsonSerializableModel& operator=(const JsonSerializableModel&) = default;
    JsonSerializableModel(JsonSerializableModel&&) = default;
    JsonSerializableModel& operator=(JsonSerializableModel&&) = default;
};
