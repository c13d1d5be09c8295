/*
 * Keeps an address part and a delay that are set together or cleared together, and looks for that
 * part in request addresses, ignoring case.
 */
#include "support/libs/rest/slow_requests.h"

void SlowRequests::update(bool enabled, const QString& url, const QString& msText) {
    bool ok = false;
    const int ms = msText.trimmed().toInt(&ok);
    // Text such as "1.5" fails toInt and switches the delay off.
    if (enabled && !url.isEmpty() && ok && ms > 0) {
        slowRequestsMs = ms;
        slowRequestsUrl = url;
    } else {
        slowRequestsMs = 0;
        slowRequestsUrl.clear();
    }
}

bool SlowRequests::matches(const QString& requestUrl) {
    return !slowRequestsUrl.isEmpty() && slowRequestsMs > 0 &&
           requestUrl.toLower().contains(slowRequestsUrl.toLower());
}
