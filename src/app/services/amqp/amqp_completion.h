#pragma once

#include "app/services/amqp/amqp_error.h"

#include <coroutine>
#include <optional>
#include <vector>

// A result that arrives later, awaited by any number of coroutines: they resume when it is
// completed, and throw the error when it failed.
class AmqpCompletion {
public:
    bool isDone() const { return done_; }

    void complete(std::optional<AmqpError> error = std::nullopt) {
        if (done_)
            return;
        done_ = true;
        error_ = std::move(error);
        // Resuming may complete or drop other work; resume from a private list.
        auto waiters = std::move(waiters_);
        waiters_.clear();
        for (auto waiter : waiters)
            waiter.resume();
    }

    auto operator co_await() {
        struct Awaiter {
            AmqpCompletion& completion;
            bool await_ready() const noexcept { return completion.done_; }
            void await_suspend(std::coroutine_handle<> handle) { completion.waiters_.push_back(handle); }
            void await_resume() const {
                if (completion.error_)
                    throw *completion.error_;
            }
        };
        return Awaiter{*this};
    }

private:
    bool done_ = false;
    std::optional<AmqpError> error_;
    std::vector<std::coroutine_handle<>> waiters_;
};
