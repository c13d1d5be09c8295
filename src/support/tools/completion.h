#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace completion_detail {
template <typename T> struct Outcome { std::optional<T> value; };
template <> struct Outcome<void> {};
} // namespace completion_detail

// A handle on a result that arrives later (a broker call's answer, a start under way, the value a dialog
// closes with), awaited by any number of coroutines on the same thread. Each waiter resumes
// inside complete() or fail(), with the value or the error. It completes once; later calls do
// nothing. Copies share one state (completing through any of them completes all), so a waiter is
// safe even when the handle it awaited goes while the waiters resume.
template <typename T = void> class Completion {
    struct State : completion_detail::Outcome<T> {
        bool done = false;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    bool isDone() const { return state_->done; }

    template <typename U = T>
    requires std::is_void_v<U>
    void complete() const { finish(nullptr); }
    template <typename U = T>
    requires(!std::is_void_v<U>) void complete(U value) const {
        if (state_->done)
            return;
        state_->value = std::move(value);
        finish(nullptr);
    }
    void fail(std::exception_ptr error) const { finish(std::move(error)); }

    auto operator co_await() const {
        struct Awaiter {
            std::shared_ptr<State> state;
            bool await_ready() const noexcept { return state->done; }
            void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
            T await_resume() const {
                if (state->error)
                    std::rethrow_exception(state->error);
                if constexpr (!std::is_void_v<T>)
                    return *state->value;
            }
        };
        return Awaiter{state_};
    }

private:
    void finish(std::exception_ptr error) const {
        if (state_->done)
            return;
        // Resuming may drop this completion or complete other work: resume from a private list.
        const auto state = state_;
        state->done = true;
        state->error = std::move(error);
        const auto waiters = std::exchange(state->waiters, {});
        for (auto waiter : waiters)
            waiter.resume();
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};
