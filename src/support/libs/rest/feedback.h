#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

// What the request framework asks of the progress overlay (ToolsProgressIndicator draws it). Any
// number of holders may show it at once; each is removed by its own key.
class ProgressOverlay {
public:
    virtual ~ProgressOverlay() = default;
    virtual QString show(bool isCancelable, std::function<void()> onCancel) = 0;
    virtual QCoro::Task<> hide(QString key) = 0;
};

// What the request framework and the terminal link ask of the error displays: an error toast
// (ToolsFlushbar), an error alert dialog (WidgetAlert) and the self-retrying alert.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    virtual void showErrorToast(const QString& text) = 0;
    virtual void showErrorAlert(const QString& message, const QString& debugMessage) = 0;
    // The retry alert (WidgetAlert.errorRetry): not dismissible, presses its repeat button after
    // 10 s and closes itself once the terminal link is operational. At most one is on screen: a
    // request while one is shown joins it, so its press runs every joined onRetry. onClosed runs
    // once the alert is gone, however it went. False when there is no window to show it over.
    virtual bool showRetryAlert(const QString& debugMessage, std::function<void()> onRetry,
                                std::function<void()> onClosed) = 0;
};
