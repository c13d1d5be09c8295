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

// What the request framework asks of the error displays: an error toast (ToolsFlushbar) and an
// error alert dialog (WidgetAlert).
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    virtual void showErrorToast(const QString& text) = 0;
    virtual void showErrorAlert(const QString& message, const QString& debugMessage) = 0;
};

// Stand-ins until the overlay and the dialogs are drawn: they log what would be shown.
class ProgressOverlayLogging : public ProgressOverlay {
public:
    QString show(bool isCancelable, std::function<void()> onCancel) override;
    QCoro::Task<> hide(QString key) override;

private:
    int next_ = 0;
};

class AlertPresenterLogging : public AlertPresenter {
public:
    void showErrorToast(const QString& text) override;
    void showErrorAlert(const QString& message, const QString& debugMessage) override;
};
