/*
 * Shows a dialog that takes a typed code, looks it up, asks for the restaurant found to be
 * confirmed and then pairs the display. open() puts the widget in a route; the button or Enter
 * runs onButtonTap(), which goes on to handleCode() and onResponsePayload(). These are coroutines
 * with waits during which the dialog may close or be deleted, so the later two hold a QPointer to
 * it and check it on resuming. The code and its error live in state_, because build() creates the
 * child widgets anew on each scale or design change.
 */
#include "views/service/dialog_connect.h"

#include "app/app_translates.h"
#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/libs/zorvan_core/models/event_design_update.h"
#include "app/services/service_display_scale.h"
#include "app/services/service_terminals.h"
#include "support/app/service_registry.h"
#include "support/tools/tools_async.h"
#include "support/tools/tools_event_bus.h"
#include "ui/designed/widget_app_button.h"
#include "ui/designed/widget_app_field.h"
#include "ui/dialogs/tools_navigator.h"
#include "ui/dialogs/widget_alert.h"
#include "ui/dialogs/widget_general_dialog.h"
#include "views/service/dialog_status.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

ConnectDialogStyle ConnectDialogStyle::current() {
    ConnectDialogStyle style;
    style.textColor = GeneralDialogStyle::current().textColor;
    style.hintColor = configSwitch([](const DesignConfigBasic& c) { return c.colorDark606060; },
                                   [](const DesignConfigClassic& c) { return c.colorDark808080; },
                                   [](const DesignConfigModern& c) { return c.colorDark583030; });
    style.titleStyle = sharedStyleMedium20();
    style.messageStyle = sharedStyleSmall14();
    // withColor() needs textColor and hintColor, so both must be resolved before these styles are
    // made.
    style.inputStyle = sharedStyleMedium20().withColor(style.textColor);
    style.hintStyle = sharedStyleMedium20().withColor(style.hintColor);
    return style;
}

namespace {
// The first "%s" replaced; a text without one is shown unchanged.
QString withFirst(QString text, const QString& value) {
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, value);
    // With an empty value, "Connect to %s" would end in a space; trimming takes it off.
    return text.trimmed();
}
} // namespace

// Completes with the value the route closed with. When no host widget is found nothing is opened
// and the result is an empty QVariant.
QCoro::Task<QVariant> DialogConnect::open(QWidget* context, bool isCancelable) {
    const auto navigator = di<ToolsNavigator>();
    QWidget* host = navigator->hostFor(context ? context : QApplication::activeWindow());
    if (!host)
        co_return QVariant();
    QPointer<DialogConnect> content;
    // The builder hands the new dialog out through the reference to content. This relies on
    // create() running it before returning, as content is dereferenced right after.
    auto* route = WidgetGeneralDialog::create(
        host,
        [&content](QWidget* parent) {
            content = new DialogConnect(parent);
            return content.data();
        },
        QStringLiteral("connect"), isCancelable);
    // Has to precede the wait: until a route is attached isShownDialog() is false, and an unknown
    // code would not be marked in the field.
    content->attach(route);
    co_return co_await navigator->pushRoute(route);
}

DialogConnect::DialogConnect(QWidget* parent)
    : QWidget(parent) {
    // Counts objects, not open routes: isAnyOpen() stays true until the destructor has run, even
    // if the route closed earlier.
    ++liveCount_;
    layout_ = new QVBoxLayout(this);
    build();
    auto scale = di<ServiceDisplayScale>();
    scale_ = scale;
    scaleListenerId_ = scale->addListener([this] { build(); });
    designSubscription_ =
        di<ToolsEventBus>()->subscribe<EventDesignUpdate>([this](const EventDesignUpdate&) { build(); });
}

DialogConnect::~DialogConnect() {
    --liveCount_;
    // scale_ is weak, so the dialog does not keep the service alive; if the service went first,
    // there is no listener left to remove. Otherwise the listener must go now, as it captures
    // this.
    if (auto scale = scale_.lock())
        scale->removeListener(scaleListenerId_);
    if (designSubscription_)
        designSubscription_->unsubscribe();
}

bool DialogConnect::isShownDialog() const {
    // route_ is a QPointer, null before attach() and again once the route is destroyed; both count
    // as not shown.
    return route_ && !route_->isClosed();
}

void DialogConnect::build() {
    // Rebuilt whole on a scale or design change; the typed code and its error survive.
    rebuilding_ = true;
    resetDialogLayout(layout_);
    const int column = static_cast<int>(ext::w(300));
    const ConnectDialogStyle style = ConnectDialogStyle::current();

    title_ = dialogLabel(toUpperCaseIfDefault(AppTranslates::dialogConnectTitle), style.titleStyle,
                         style.textColor, Qt::AlignCenter, this);
    title_->setFixedWidth(column);
    // At most eight lines, measured in the title's own font so that the limit follows the design.
    title_->setMaximumHeight(QFontMetrics(title_->font()).lineSpacing() * 8);
    layout_->addWidget(title_, 0, Qt::AlignHCenter);

    layout_->addSpacing(ext::h(10));
    message_ = dialogLabel(toString(AppTranslates::dialogConnectMessage), style.messageStyle, style.textColor,
                           Qt::AlignCenter, this);
    message_->setFixedWidth(column);
    layout_->addWidget(message_, 0, Qt::AlignHCenter);

    layout_->addSpacing(ext::h(20));
    WidgetAppField::Options options;
    options.hintText = toUpperCaseIfDefault(AppTranslates::dialogConnectFieldHint);
    options.inputStyle = style.inputStyle;
    options.hintStyle = style.hintStyle;
    options.underlineColor = style.hintColor;
    options.onChanged = [this](const QString& text) { onCodeChanged(text); };
    field_ = new WidgetAppField(options, this);
    field_->setFixedWidth(column);
    QLineEdit* input = field_->input();
    input->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    // Restores the typed code. Should the field report this through onChanged, rebuilding_ stops
    // onCodeChanged(), which would clear the kept error and use button_, still null during the
    // first build.
    input->setText(state_.code);
    // Enter acts like the button, with its enabled and busy rules.
    connect(input, &QLineEdit::returnPressed, this, [this] { fireAndForget(button_->press()); });
    layout_->addWidget(field_, 0, Qt::AlignHCenter);

    layout_->addSpacing(ext::h(30));
    // The enabled state comes from state_ because onCodeChanged() does nothing during a rebuild: a
    // kept code gives an active button at once.
    button_ = new WidgetAppButton(
        toUpperCaseIfDefault(AppTranslates::dialogConnectButton), [this]() { return onButtonTap(); },
        ext::h(50), !state_.code.isEmpty(), this);
    button_->setFixedWidth(column);
    layout_->addWidget(button_, 0, Qt::AlignHCenter);
    refreshField();
    rebuilding_ = false;
}

void DialogConnect::onCodeChanged(const QString& text) {
    if (rebuilding_)
        return;
    state_.code = text;
    // The error belongs to the code that was sent, so any edit takes it back.
    state_.isInvalidCode = false;
    button_->setButtonEnabled(!text.isEmpty());
    refreshField();
}

void DialogConnect::setInvalidCode(bool isInvalid) {
    state_.isInvalidCode = isInvalid;
    refreshField();
}

void DialogConnect::refreshField() {
    field_->setMessage(toString(AppTranslates::dialogConnectErrorCode), state_.isInvalidCode);
    field_->setError(state_.isInvalidCode);
}

QCoro::Task<> DialogConnect::onButtonTap() {
    const QString code = field_->input()->text();
    if (code.isEmpty())
        co_return;
    // Only focus inside this dialog is dropped; a focused widget elsewhere keeps it.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    co_await handleCode(code);
}

// The code is taken by value so that the coroutine owns it during the wait, when the field it came
// from may be rebuilt or deleted.
QCoro::Task<> DialogConnect::handleCode(QString code) {
    QPointer<DialogConnect> self(this);
    // Named, not a temporary: a temporary with a destructor inside a co_await expression is not
    // safe with every compiler we build with. By reference: the flow ends before this step does.
    const ServiceTerminals::IsStillWanted isShown = [&self] { return self && self->isShownDialog(); };
    const auto terminals = di<ServiceTerminals>();
    const PayloadLookup lookup = co_await terminals->findPayloadByCode(code, isShown);
    if (!self)
        co_return;
    // The widget can outlive its route for a while, so being alive is not enough: the error is set
    // only while the dialog is open.
    if (lookup.outcome == PayloadLookup::Outcome::unknownCode && self->isShownDialog())
        self->setInvalidCode(true);
    // The payload is dereferenced for this outcome alone. Outcomes other than these two change
    // nothing here.
    if (lookup.outcome == PayloadLookup::Outcome::found)
        co_await self->onResponsePayload(*lookup.payload);
}

QCoro::Task<> DialogConnect::onResponsePayload(RootPayload payload) {
    QPointer<DialogConnect> self(this);
    auto* alert = WidgetAlert::confirmation(toUpperCaseIfDefault(AppTranslates::connectConfirmTitle),
                                            withFirst(toString(AppTranslates::connectConfirmMessage),
                                                      payload.payload.terminalInfo.restaurant.name),
                                            toUpperCaseIfDefault(AppTranslates::connectConfirmAccept));
    const AlertResult answer = co_await alert->show(this);
    // Any answer but the accept button ends the step with nothing paired and the typed code still
    // in the field.
    if (!self || !self->isShownDialog() || answer != AlertResult::pressed)
        co_return;

    // A failure leaves the payload stored and the dialog open; it goes on to the global handler.
    const ServiceTerminals::IsStillWanted isShown = [&self] { return self && self->isShownDialog(); };
    const auto terminals = di<ServiceTerminals>();
    const bool paired = co_await terminals->pairWithPayload(payload, isShown);
    if (!paired)
        co_return;
    const auto navigator = di<ToolsNavigator>();
    navigator->clearBackStack(self); // closes this dialog as well
    QWidget* root = navigator->root();
    // The root is passed as a parameter, not captured: parameters are copied into the coroutine's
    // frame, while captures would die with the temporary lambda as soon as this statement ends.
    if (root && root->isVisible())
        fireAndForget([](QWidget* root) -> QCoro::Task<> { co_await DialogStatus::open(root); }(root));
}
