/*
 * Keeps headers in a list searched from the front, so setting a known name overwrites its entry.
 */
#include "support/libs/rest/http_headers.h"

void HttpHeaders::set(const QString& name, const QString& value) {
    for (auto& entry : entries_) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            // The first spelling and position stay: "accept" set after "Accept" is still listed as
            // "Accept".
            entry.second = value;
            return;
        }
    }
    entries_.append({name, value});
}

std::optional<QString> HttpHeaders::value(const QString& name) const {
    for (const auto& entry : entries_)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second;
    return std::nullopt;
}

void HttpHeaders::remove(const QString& name) {
    entries_.removeIf([&](const auto& entry) { return entry.first.compare(name, Qt::CaseInsensitive) == 0; });
}
