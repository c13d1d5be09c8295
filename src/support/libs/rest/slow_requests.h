#pragma once

#include <QString>

// Process-wide debug switch that delays matching responses; written by the debug screen's service,
// read by the compact request log on every response.
struct SlowRequests {
    static inline QString slowRequestsUrl;
    static inline int slowRequestsMs = 0;

    // Applies the stored switch, address part and delay text (a whole number; anything else is 0).
    static void update(bool enabled, const QString& url, const QString& msText);
    static bool matches(const QString& requestUrl);
};
