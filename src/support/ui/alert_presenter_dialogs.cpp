/*
 * Shows request errors as a toast or an alert through services from the registry; an empty toast
 * text, or an alert while the navigator has no root, shows nothing.
 */
#include "support/ui/alert_presenter_dialogs.h"

#include "support/app/service_registry.h"
#include "support/tools/tools_async.h"
#include "support/ui/tools_flushbar.h"
#include "support/ui/tools_navigator.h"
#include "support/ui/widget_alert.h"

void AlertPresenterDialogs::showErrorToast(const QString& text) {
    if (!text.isEmpty())
        di<ToolsFlushbar>()->showError(text);
}

void AlertPresenterDialogs::showErrorAlert(const QString& message, const QString& debugMessage) {
    if (!di<ToolsNavigator>()->root())
        return;
    WidgetAlert::Options options;
    options.isError = true;
    options.message = message;
    options.debugMessage = debugMessage;
    auto* alert = new WidgetAlert(QString(), std::move(options));
    // The alert is a parameter, not a capture: parameters are copied into the coroutine's frame,
    // while captures would die with the temporary lambda.
    fireAndForget([](WidgetAlert* alert) -> QCoro::Task<> { co_await alert->show(nullptr); }(alert));
}
