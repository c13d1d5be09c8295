#pragma once

#include "support/libs/rest/feedback.h"

// The request framework's error displays drawn for real: an error toast and an error alert over
// the application window.
class AlertPresenterDialogs : public AlertPresenter {
public:
    void showErrorToast(const QString& text) override;
    void showErrorAlert(const QString& message, const QString& debugMessage) override;
};
