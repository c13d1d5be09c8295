#include "support/app/error_hooks.h"

#include "support/libs/logger/log.h"

#include <cstdio>

namespace ErrorHooks {
void reportUnhandled(std::exception_ptr error, const QString& where) {
    const QString text = LogError(error).text();
    // The console form first, as a developer running the display from a terminal expects it.
    std::fprintf(stderr, "Unhandled error: %s\n%s\n", text.toUtf8().constData(), where.toUtf8().constData());
    logE(QStringLiteral("Unhandled error: ") + text + "\n" + where);
}
} // namespace ErrorHooks
