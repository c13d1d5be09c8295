/*
 * Runs an action unless one is still running; the flag is cleared before a caught exception is
 * rethrown.
 */
#include "ui/designed/busy_tap.h"

#include <exception>

QCoro::Task<> BusyTap::run(Action action) {
    if (*busy_ || !action)
        co_return;
    auto busy = busy_;
    *busy = true;
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    *busy = false;
    if (failure)
        std::rethrow_exception(failure);
}
