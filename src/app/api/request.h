/*
 * Runs a coroutine call under the application's error policy, on top of RequestBase. The
 * constructor installs default handlers that store the technical text in debugMessage and display
 * a user text, and displayErrorFunction passes both to AlertPresenter. The catch overrides report
 * a failure first and then return what the base class makes of it. On a 401 the app is also
 * cleared if ServiceAuth holds a token.
 */
#pragma once

#include "app/api/api_texts.h"
#include "app/api/failed_request_interceptor.h"
#include "app/api/request_exception_mapper.h"
#include "app/services/service_auth.h"
#include "support/libs/error_reporting/error_reporter.h"
#include "support/libs/rest/request_base.h"

// The application's request: default error alerts, reporting of every failure, and logging out of
// the pairing on a 401 that survived the token refresh.
template <typename T> class Request : public RequestBase<T> {
public:
    using Details = typename RequestBase<T>::Details;

    // With isShowDefaultErrors false the constructor returns before installing handlers or the
    // display function. Reporting and the 401 handling do not depend on that flag and still run.
    explicit Request(QCoro::Task<T> call, bool isAutoCatchTokenError = true, bool isShowDefaultErrors = true)
        : RequestBase<T>(std::move(call), std::make_shared<RequestExceptionMapper>())
        , isAutoCatchTokenError(isAutoCatchTokenError)
        , isShowDefaultErrors(isShowDefaultErrors)
        , textErrorConnection(ApiTexts::errorConnection())
        , textErrorUnknown(ApiTexts::errorUnknown()) {
        if (!isShowDefaultErrors)
            return;
        // The handlers capture this, so the object must stay where it was built: handlers carried
        // over to a copy would still use the old object.
        this->onErrorNetworkDefault([this](const AnyError& error) {
            // Filled before displayError is called, because displayErrorFunction reads
            // debugMessage when it builds the alert.
            debugMessage = error.text();
            this->displayError(textErrorConnection);
        });
        this->onErrorApiDefault([this](const RequestException& exception) {
            debugMessage = exception.toString();
            this->displayError(exception.displayText);
        });
        this->onErrorUnhandledDefault([this](const AnyError& error) {
            debugMessage = error.text();
            this->displayError(textErrorUnknown);
        });
        this->displayErrorFunction = [this](const std::optional<QString>& text) {
            if (!text)
                return;
            try {
                auto& registry = ServiceRegistry::instance();
                if (registry.isRegistered<AlertPresenter>())
                    registry.get<AlertPresenter>()->showErrorAlert(*text, debugMessage);
            } catch (...) {
                // A display that cannot be shown changes nothing for the request.
            }
        };
    }

    bool isAutoCatchTokenError;
    bool isShowDefaultErrors;
    QString textErrorConnection;
    QString textErrorUnknown;
    FailedRequestInterceptor failedRequestReporter{FailedRequestInterceptor::BodyLimit::small,
                                                   FailedRequestInterceptor::BodyLimit::small};
    QString debugMessage;

protected:
    Details catchErrorNetwork(const AnyError& error) override {
        report(error, {});
        return RequestBase<T>::catchErrorNetwork(error);
    }

    Details catchErrorApiHttpException(const HttpException& error) override {
        failedRequestReporter.onError(error);
        // Judged by the status that arrives here. A token refresh that failed with 503 comes
        // through with status 503 instead of the call's 401, so this branch is skipped and the
        // pairing is kept.
        if (isAutoCatchTokenError && error.response && error.response->statusCode == 401) {
            auto& registry = ServiceRegistry::instance();
            if (registry.isRegistered<ServiceAuth>()) {
                auto auth = registry.get<ServiceAuth>();
                if (auth->isContainsToken()) {
                    this->hideProgress();
                    this->displayError(ApiTexts::authErrorTitle());
                    auth->clearApp();
                }
            }
        }
        // Runs after clearApp too, so the caller still gets its Details for the 401.
        return RequestBase<T>::catchErrorApiHttpException(error);
    }

    Details catchInternalError(const AnyError& error, const QString& stackTrace) override {
        report(error, stackTrace);
        return RequestBase<T>::catchInternalError(error, stackTrace);
    }

private:
    // Sends only the error's text and stack trace; HTTP failures go through failedRequestReporter
    // instead, which adds the request and answer.
    static void report(const AnyError& error, const QString& stackTrace) {
        try {
            auto& registry = ServiceRegistry::instance();
            if (registry.isRegistered<ErrorReporter>())
                registry.get<ErrorReporter>()->captureException(LogError(error.text()), stackTrace);
        } catch (...) {
            // Reporting never changes the outcome.
        }
    }
};
