#include "support/app/error_hooks.h"

#include "support/libs/logger/log.h"

namespace ErrorHooks {
void reportUnhandled(std::exception_ptr error, const QString& where) {
    logE(QStringLiteral("Unhandled error: ") + LogError(error).text() + "\n" + where);
}
} // namespace ErrorHooks
