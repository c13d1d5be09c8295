/*
 * Shows the pairing alert as a route and leads from its button through a confirmation to
 * unpairing. open() wraps the alert from buildContent() in a dialog and completes with that
 * route's result. The button closes the dialog and starts onButtonTap() detached, so open() does
 * not wait for the confirmation or what follows it. Both texts are filled from the held payload at
 * the moment they are built.
 */
#include "views/service/dialog_status.h"

#include "app/app_translates.h"
#include "app/services/service_app_context.h"
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "support/app/service_registry.h"
#include "support/tools/tools_async.h"
#include "ui/dialogs/tools_navigator.h"
#include "ui/dialogs/widget_alert.h"
#include "ui/dialogs/widget_general_dialog.h"
#include "views/service/dialog_connect.h"

#include <QApplication>
#include <QPointer>

namespace {
// Each "%s" in turn replaced by the next value; missing placeholders leave the text as it is.
QString withPlaceholders(QString text, const QStringList& values) {
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype at = text.indexOf(QStringLiteral("%s"), from);
        if (at < 0)
            break;
        text.replace(at, 2, value);
        // Searching resumes behind the inserted value, so a "%s" inside a value stays literal: "%s
        // at %s" with T1 and Bar becomes "T1 at %s", from is 2, then "T1 at Bar".
        from = at + value.size();
    }
    return text.trimmed();
}
} // namespace

QString DialogStatus::message() {
    const auto& data = di<ServicePayloads>()->data();
    const QString terminal = data ? data->payload.terminalInfo.terminal.id : QString();
    const QString restaurant = data ? data->payload.terminalInfo.restaurant.name : QString();
    return withPlaceholders(toString(AppTranslates::connectSuccessMessage), {terminal, restaurant});
}

WidgetAlert* DialogStatus::buildContent(std::function<void()> onTap) {
    WidgetAlert::Options options;
    options.message = message();
    options.buttonText = toUpperCaseIfDefault(AppTranslates::connectSuccessAction);
    options.onButtonTap = std::move(onTap);
    return new WidgetAlert(toUpperCaseIfDefault(AppTranslates::connectSuccessTitle), options);
}

QCoro::Task<QVariant> DialogStatus::open(QWidget* context, bool isCancelable) {
    const auto navigator = di<ToolsNavigator>();
    QWidget* host = navigator->hostFor(context ? context : QApplication::activeWindow());
    if (!host)
        co_return QVariant();
    // The alert is the content of a dialog named "status"; its button closes that dialog itself.
    auto route = std::make_shared<QPointer<WidgetGeneralDialog>>();
    *route = WidgetGeneralDialog::create(
        host,
        [route](QWidget* parent) {
            auto* alert = buildContent([route] {
                // The holder is filled only after create() returns, hence the shared pointer read
                // at tap time; the QPointer is null once the dialog is destroyed.
                if (*route)
                    (*route)->close();
                fireAndForget(onButtonTap());
            });
            alert->setParent(parent);
            return alert;
        },
        QStringLiteral("status"), isCancelable);
    co_return co_await navigator->pushRoute(*route);
}

QCoro::Task<> DialogStatus::onButtonTap() {
    const auto navigator = di<ToolsNavigator>();
    QPointer<QWidget> root = navigator->root();
    if (!root || !root->isVisible())
        co_return;
    const auto& data = di<ServicePayloads>()->data();
    auto* alert = WidgetAlert::confirmation(
        toUpperCaseIfDefault(AppTranslates::disconnectTitle),
        withPlaceholders(toString(AppTranslates::disconnectMessage),
                         {data ? data->payload.terminalInfo.restaurant.name : QString()}),
        toUpperCaseIfDefault(AppTranslates::disconnectAccept));
    const AlertResult answer = co_await alert->show(root);
    // The root may have been destroyed or hidden while the confirmation was open, so it is checked
    // again; any answer but a press keeps the pairing.
    if (!root || !root->isVisible() || answer != AlertResult::pressed)
        co_return;
    di<ServiceTerminals>()->unpair();
    // Clearing comes before the connect dialog opens, so that it cannot remove the new dialog.
    navigator->clearBackStack(root);
    co_await DialogConnect::open(root, false);
}
