/*
 * Awaits one backend call, turns its value or exception into a ResponseDetails and tells the
 * registered listeners. send() drives it: it shows the progress overlay, lets execute() sort the
 * outcome through the overridable catch methods, hides the overlay and hands the result to
 * notifyCallbacks(). cancel() may come in during the wait, from the caller or from the overlay,
 * and leaves its mark in isSkip. The first send consumes the task, so an object serves one call.
 */
#pragma once

#include "support/app/service_registry.h"
#include "support/libs/logger/logger.h"
#include "support/libs/rest/feedback.h"
#include "support/libs/rest/http_exception.h"
#include "support/libs/rest/response_details.h"
#include "support/tools/tools_async.h"

#include <QCoroTask>
#include <memory>

// One backend call wrapped for its caller: waits for it, sorts the outcome into success, API
// error, network error or internal error, and runs the registered callbacks and handlers. Build it
// with make_shared, register everything, then send once.
template <typename T> class RequestBase : public std::enable_shared_from_this<RequestBase<T>> {
public:
    using Details = ResponseDetails<T>;

    // QCoro tasks start eagerly, so the call may already be under way when it is handed over; send
    // then just waits for its outcome.
    RequestBase(QCoro::Task<T> request, std::shared_ptr<RequestExceptionMapperBase> mapper)
        : request_(std::move(request))
        , mapper_(std::move(mapper)) {
        displayErrorFunction = [](const std::optional<QString>& text) {
            // notifyCallbacks calls displayError without a text when no handler has displayed
            // anything; this return keeps that call silent.
            if (!text)
                return;
            auto& registry = ServiceRegistry::instance();
            if (registry.isRegistered<AlertPresenter>())
                registry.get<AlertPresenter>()->showErrorToast(*text);
        };
    }
    virtual ~RequestBase() = default;
    RequestBase(const RequestBase&) = delete;
    RequestBase& operator=(const RequestBase&) = delete;

    // ---- registration, all before send
    void onResponse(std::function<void(const T&)> callback) {
        onResponseCallbacks.push_back(std::move(callback));
    }
    void onFinishWithError(std::function<void(const Details&)> callback) {
        onFinishWithErrorCallbacks.push_back(std::move(callback));
    }
    void onFinish(std::function<void(const Details&)> callback) {
        onFinishCallbacks.push_back(std::move(callback));
    }
    // Without a code the handler takes API errors of any status. These handlers are tried before
    // the default ones, and several can run for one error.
    void onErrorApi(std::function<void(const RequestException&)> handler,
                    std::optional<int> forCode = std::nullopt) {
        ErrorExecutor<RequestException> executor;
        executor.forCode = forCode;
        executor.handler = std::move(handler);
        apiExecutors.push_back(std::move(executor));
    }
    // Runs when no handler registered through onErrorApi matched.
    void onErrorApiDefault(std::function<void(const RequestException&)> handler) {
        ErrorExecutor<RequestException> executor;
        executor.isDefault = true;
        executor.handler = std::move(handler);
        apiExecutors.push_back(std::move(executor));
    }
    void onErrorNetworkDefault(std::function<void(const AnyError&)> handler) {
        networkExecutors.push_back(defaultExecutor(std::move(handler)));
    }
    void onErrorUnhandledDefault(std::function<void(const AnyError&)> handler) {
        unhandledExecutors.push_back(defaultExecutor(std::move(handler)));
    }
    void withProgressDialog() {
        // Sets the flags alone; the overlay appears when send runs, so a call after that comes too
        // late for it.
        withProgress = true;
        isProgressCancelable = true;
    }

    // ---- running
    // Runs the request once. Fails only when a callback or handler throws.
    QCoro::Task<Details> send() {
        // A cancel made before send is forgotten here; one made during the wait counts.
        isSkip = false;
        isErrorDisplayed = false;
        if (withProgress)
            showProgress();
        // The coroutine holds a plain this, so the caller must keep the shared_ptr until send has
        // returned.
        Details details = co_await execute();
        // After a cancel no callback runs, not even onFinish, and the caller gets an internal
        // error in place of the real outcome. The catch methods have already run by now, so a
        // failure may still have been logged.
        if (isSkip) {
            Details skipped;
            skipped.errorInternal = AnyError::fromText(QStringLiteral("Was Skip"));
            skipped.isError = true;
            co_return skipped;
        }
        // Done before the callbacks, so one that throws does not leave the overlay standing.
        hideProgress();
        notifyCallbacks(details);
        co_return details;
    }

    // The outcome that arrives later is dropped; the backend call itself goes on.
    void cancel() {
        hideProgress();
        // Read by send once execute has returned, so a cancelled send still ends no sooner than
        // the backend call.
        isSkip = true;
    }

    void displayError(const std::optional<QString>& text = std::nullopt) {
        // Tells notifyCallbacks that a handler has already shown its message, which suppresses the
        // closing call without text.
        isErrorDisplayed = true;
        if (displayErrorFunction)
            displayErrorFunction(text);
    }

    void showProgress() {
        // Closes an overlay from an earlier call first, since its key would be overwritten below
        // and it could not be closed any more.
        hideProgress();
        if (!withProgress)
            return;
        auto& registry = ServiceRegistry::instance();
        if (!registry.isRegistered<ProgressOverlay>())
            return;
        // The overlay keeps the callback, so a strong pointer would prolong the request's life.
        // For an object not owned by a shared_ptr the weak pointer is empty and cancelling from
        // the overlay does nothing.
        std::weak_ptr<RequestBase> weak = this->weak_from_this();
        progressKey = registry.get<ProgressOverlay>()->show(isProgressCancelable, [weak] {
            if (auto self = weak.lock())
                self->cancel();
        });
    }

    void hideProgress() {
        if (!progressKey)
            return;
        // The key is cleared before hide is called, so a repeated or nested call returns above and
        // each overlay is hidden once.
        const QString key = *progressKey;
        progressKey.reset();
        auto& registry = ServiceRegistry::instance();
        if (registry.isRegistered<ProgressOverlay>())
            fireAndForget(registry.get<ProgressOverlay>()->hide(key));
    }

    // ---- state (fields as the callers and subclasses see them)
    bool isSkip = false;
    // Set while an overlay of this request is up, empty otherwise.
    std::optional<QString> progressKey;
    bool withProgress = false;
    bool isProgressCancelable = false;
    std::function<void(const std::optional<QString>&)> displayErrorFunction;
    bool isErrorDisplayed = false;
    std::vector<std::function<void(const T&)>> onResponseCallbacks;
    std::vector<std::function<void(const Details&)>> onFinishCallbacks;
    std::vector<std::function<void(const Details&)>> onFinishWithErrorCallbacks;
    std::vector<ErrorExecutor<AnyError>> networkExecutors;
    std::vector<ErrorExecutor<RequestException>> apiExecutors;
    std::vector<ErrorExecutor<AnyError>> unhandledExecutors;

protected:
    // ---- points a subclass may extend (it does its own work, then calls these)
    virtual Details catchErrorNetwork(const AnyError& error) {
        Details details;
        details.errorNetwork = error;
        details.isError = true;
        return details;
    }

    // Needs an error that carries a response, which execute checks first. If the mapper throws,
    // execute reports an internal error instead.
    virtual Details catchErrorApiHttpException(const HttpException& error) {
        Details details;
        details.exception = mapper_->instanceException(*error.response);
        details.isError = true;
        return details;
    }

    // Nothing in this code base carries its own stack trace, so the type-name form is logged; a
    // given stack trace is for the subclass's report.
    virtual Details catchInternalError(const AnyError& error, const QString& stackTrace) {
        auto& registry = ServiceRegistry::instance();
        if (registry.isRegistered<Logger>()) {
            TaggedLogger::error(*registry.get<Logger>(), QStringLiteral("RequestBase catchInternalError"),
                                "\n\nException[" + error.typeName() + "][\n" + error.text() + "\n]");
        }
        Details details;
        details.errorInternal = error;
        details.isError = true;
        return details;
    }

private:
    static ErrorExecutor<AnyError> defaultExecutor(std::function<void(const AnyError&)> handler) {
        ErrorExecutor<AnyError> executor;
        executor.isDefault = true;
        executor.handler = std::move(handler);
        return executor;
    }

    QCoro::Task<Details> execute() {
        std::exception_ptr failure;
        // Optional, so that T needs no default constructor.
        std::optional<T> value;
        try {
            value.emplace(co_await std::move(request_));
        } catch (...) {
            // Kept as a pointer so that the original object can be rethrown for sorting below and
            // wrapped with its real type.
            failure = std::current_exception();
        }
        if (!failure) {
            try {
                co_return Details::success(std::move(*value));
            } catch (...) {
                co_return catchInternalError(AnyError(std::current_exception()), {});
            }
        }
        // Two levels are needed because an exception thrown inside a catch block is not caught by
        // its sibling blocks. The inner one sorts by type; the outer one turns a throwing catch
        // method into an internal error.
        try {
            try {
                std::rethrow_exception(failure);
            } catch (const Details& details) {
                // A call may throw a finished outcome; it passes through unchanged, without the
                // catch methods.
                co_return details;
            } catch (const RequestException& exception) {
                // Already in API form, so the mapper is not asked.
                Details details;
                details.exception = exception;
                details.isError = true;
                co_return details;
            } catch (const HttpException& error) {
                // A 500 with its answer becomes an API error, a time-out without one a network
                // error.
                if (error.response)
                    co_return catchErrorApiHttpException(error);
                co_return catchErrorNetwork(AnyError(failure));
            } catch (...) {
                // Other exception types count as network errors too, even a std::runtime_error
                // from the call's own code. Internal errors are left for failures while building
                // or mapping the outcome.
                co_return catchErrorNetwork(AnyError(failure));
            }
        } catch (...) {
            co_return catchInternalError(AnyError(std::current_exception()), {});
        }
    }

    void notifyCallbacks(const Details& details) {
        // One kind of error is announced, in the order network, API, internal. The unhandled
        // executors are the fallback when no executor of that kind matched. A handler that throws
        // ends the whole sequence, so the finish callbacks below are then skipped.
        if (details.isError) {
            if (details.errorNetwork) {
                if (!callOnErrorNetwork(*details.errorNetwork))
                    callOnErrorUnhandled(*details.errorNetwork);
            } else if (details.exception) {
                if (!callOnErrorApi(*details.exception))
                    callOnErrorUnhandled(AnyError(std::make_exception_ptr(*details.exception)));
            } else if (details.errorInternal) {
                callOnErrorUnhandled(*details.errorInternal);
            }
        } else if (details.data) {
            // A success without data skips the response callbacks but still reaches onFinish.
            callOnResponse(*details.data);
        }
        // This happens after a success as well, so a replacement for displayErrorFunction must
        // accept an absent text.
        if (!isErrorDisplayed)
            displayError();
        if (details.isError)
            callOnFinishWithError(details);
        callOnFinish(details);
    }

    void callOnResponse(const T& data) {
        // A callback must not register another one of its own kind, as growing the vector would
        // invalidate this loop.
        for (const auto& callback : onResponseCallbacks)
            callback(data);
    }
    bool callOnErrorNetwork(const AnyError& error) { return callWithDefaults(error, networkExecutors); }
    bool callOnErrorApi(const RequestException& error) { return callWithDefaults(error, apiExecutors); }
    bool callOnErrorUnhandled(const AnyError& error) { return callWithDefaults(error, unhandledExecutors); }
    void callOnFinishWithError(const Details& details) {
        for (const auto& callback : onFinishWithErrorCallbacks)
            callback(details);
    }
    void callOnFinish(const Details& details) {
        for (const auto& callback : onFinishCallbacks)
            callback(details);
    }

    template <typename E>
    bool callWithDefaults(const E& error, const std::vector<ErrorExecutor<E>>& executors) {
        // The second pass runs when the first matched nothing. With handlers for 404 and 500 plus
        // a default, a 404 reaches its own handler and a 403 reaches the default.
        return callOnErrorWithFlagCheck(error, executors, false) ||
               callOnErrorWithFlagCheck(error, executors, true);
    }

    // Every matching executor runs, in registration order.
    template <typename E>
    bool callOnErrorWithFlagCheck(const E& error, const std::vector<ErrorExecutor<E>>& executors,
                                  bool isDefault) {
        bool handled = false;
        for (const auto& executor : executors) {
            if (executor.isDefault != isDefault)
                continue;
            if (executor.forCode) {
                const std::optional<int> status = statusOf(error);
                // An error without a status is not filtered out, so an executor with a code
                // matches it as well.
                if (status && *status != *executor.forCode)
                    continue;
            }
            if (executor.handler)
                executor.handler(error);
            if (executor.displayTextProvider)
                executor.displayTextProvider(error);
            // A match counts even when the executor has neither function set, and a match in the
            // first pass keeps the defaults from running.
            handled = true;
        }
        return handled;
    }

    static std::optional<int> statusOf(const RequestException& error) { return error.response.statusCode; }
    static std::optional<int> statusOf(const AnyError& error) {
        // An API error nobody took arrives here wrapped, so codes work for unhandled executors
        // too.
        if (const auto* exception = error.as<RequestException>())
            return exception->response.statusCode;
        return std::nullopt;
    }

    QCoro::Task<T> request_;
    std::shared_ptr<RequestExceptionMapperBase> mapper_;
};
