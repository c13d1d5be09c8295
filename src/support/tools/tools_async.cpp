/*
 * Runs a task detached from its caller and passes any exception that escapes it to ErrorHooks.
 */
#include "support/tools/tools_async.h"

#include "support/app/error_hooks.h"

namespace {
QCoro::Task<> guarded(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        ErrorHooks::reportUnhandled(std::current_exception(), QStringLiteral("detached task"));
    }
}
} // namespace

void fireAndForget(QCoro::Task<> task) { guarded(std::move(task)); }
