/*
 * Builds the content of an alert, puts it in a general dialog frame and turns the value that frame
 * closes with into an AlertResult. The constructor lays the widgets out at once and again on a
 * design event, always from the stored title and options. With an automatic press configured it
 * also starts a one-second timer and listens for changes of the app context. The buttons, the
 * timer and that listener all end in closeDialog(), whose value travels through the navigator back
 * to the coroutine waiting in show().
 */
#include "ui/dialogs/widget_alert.h"

#include "app/app_translates.h"
#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/libs/zorvan_core/models/event_design_update.h"
#include "app/models/events.h"
#include "support/libs/logger/log.h"
#include "support/tools/tools_event_bus.h"
#include "ui/designed/clamped_label.h"
#include "ui/designed/widget_app_button.h"
#include "ui/designed/widget_app_button_secondary.h"
#include "ui/dialogs/tools_navigator.h"
#include "ui/dialogs/widget_general_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

// The text colour comes from the dialog frame's style, so that the alert's texts match the panel
// they are drawn on.
WidgetAlertStyle WidgetAlertStyle::current() {
    WidgetAlertStyle style;
    style.titleStyle = sharedStyleMedium20();
    style.bodyStyle = sharedStyleSmall14();
    style.textColor = GeneralDialogStyle::current().textColor;
    style.errorColor = configSwitch([](const DesignConfigBasic& c) { return c.colorErrorFF1E1E; },
                                    [](const DesignConfigClassic& c) { return c.colorErrorD15555; },
                                    [](const DesignConfigModern& c) { return c.colorError7F0000; });
    style.errorLabelUnderTitle = isBasic();
    style.outlinedSecondaryButton = isBasic();
    return style;
}

namespace {

// Absent and empty text both give "null", so an untitled alert still leaves a readable log line.
QString logged(const std::optional<QString>& text) {
    return text && !text->isEmpty() ? *text : QStringLiteral("null");
}
} // namespace

WidgetAlert::WidgetAlert(QString title, Options options, QWidget* parent)
    : QWidget(parent)
    , title_(std::move(title))
    , options_(std::move(options)) {
    logE(QStringLiteral("WidgetAlert: Создано окно ошибки. title[") + logged(title_) +
         QStringLiteral("] message[") + logged(options_.message) + QStringLiteral("] debugMessage[") +
         options_.debugMessage + QStringLiteral("]"));
    layout_ = new QVBoxLayout(this);
    // Must come before build(), which already writes the badge from remaining_: ten seconds show
    // as "0:10" from the start.
    if (options_.autoTapButtonAfter)
        remaining_ = static_cast<int>(options_.autoTapButtonAfter->count());
    build();
    // The handler captures this, so the destructor has to unsubscribe it; a design event after
    // that would call into a destroyed alert.
    designSubscription_ =
        di<ToolsEventBus>()->subscribe<EventDesignUpdate>([this](const EventDesignUpdate&) { build(); });
    if (options_.autoTapButtonAfter)
        startCountdown();
}

// The child widgets are destroyed later, by the QWidget base, so stopCountdown() can still hide
// the badge here.
WidgetAlert::~WidgetAlert() {
    stopCountdown();
    if (designSubscription_)
        designSubscription_->unsubscribe();
}

WidgetAlert* WidgetAlert::errorRetry(const QString& debugMessage, std::function<void()> onButtonTap,
                                     std::function<bool()> isOperational) {
    Options options;
    options.buttonText = toString(AppTranslates::alertRepeat);
    options.isError = true;
    options.debugMessage = debugMessage;
    options.onButtonTap = std::move(onButtonTap);
    options.autoTapButtonAfter = std::chrono::seconds(10);
    options.isOperational = std::move(isOperational);
    return new WidgetAlert(toString(AppTranslates::errorUnknown), std::move(options));
}

// No onButtonTap is set, so the caller learns the answer from the result of show() alone.
WidgetAlert* WidgetAlert::confirmation(QString title, QString message, QString acceptText) {
    Options options;
    options.message = std::move(message);
    options.buttonText = std::move(acceptText);
    options.secondaryButtonText = toUpperCaseIfDefault(AppTranslates::buttonCancel);
    return new WidgetAlert(std::move(title), std::move(options));
}

QCoro::Task<AlertResult> WidgetAlert::show(QWidget* context, bool isCancelable) {
    const auto navigator = di<ToolsNavigator>();
    QWidget* host = navigator->hostFor(context);
    if (!host) {
        // With no window to open in, no dialog takes ownership, so the alert disposes of itself.
        // The deletion is deferred because this member function is still running.
        deleteLater();
        co_return AlertResult::closed;
    }
    // The frame answers its own values for a tap beside the panel or Escape; only the main
    // button closes with the pressed result.
    const QVariant result = co_await navigator->pushRoute(open(host, isCancelable));
    // The type has to be checked before the value. A tap beside the panel closes with a bool, and
    // Escape with an empty QVariant, for which value<AlertResult>() would give the zero
    // enumerator, which is pressed. Only locals are used after the await, since the alert may have
    // gone with its dialog.
    const bool pressed = result.metaType() == QMetaType::fromType<AlertResult>() &&
                         result.value<AlertResult>() == AlertResult::pressed;
    co_return pressed ? AlertResult::pressed : AlertResult::closed;
}

WidgetGeneralDialog* WidgetAlert::open(QWidget* host, bool isCancelable) {
    // The builder runs inside create(), before it returns. It hands over this existing widget
    // instead of making a new one, moving it under the dialog's scroll area, which then owns it.
    auto* dialog = WidgetGeneralDialog::create(
        host,
        [this](QWidget* parent) {
            setParent(parent);
            return this;
        },
        QStringLiteral("alert"), isCancelable);
    dialog_ = dialog;
    return dialog;
}

// Replaces the widgets but keeps options_ and remaining_, so a running countdown goes on across a
// design change. The old title, button and badge are deleted here, so titleLabel_, mainButton_ and
// badge_ must be assigned again on every run.
void WidgetAlert::build() {
    // Rebuilt whole on a design change.
    resetDialogLayout(layout_);

    const WidgetAlertStyle style = WidgetAlertStyle::current();
    const QColor textColor = style.textColor;
    const TextStyle& titleStyle = style.titleStyle;
    const TextStyle& bodyStyle = style.bodyStyle;

    auto* title = new ClampedLabel(ext::toUpperCaseIfDefault(title_), this);
    title->setFont(titleStyle.toFont());
    title->setTextColor(textColor);
    title->setAlignment(Qt::AlignCenter);
    title->setMaxLines(titleMaxLines);
    titleLabel_ = title;
    if (options_.isError) {
        auto* label = dialogLabel(toString(AppTranslates::alertError), bodyStyle, style.errorColor,
                                  style.errorLabelUnderTitle ? Qt::AlignLeft : Qt::AlignHCenter, this);
        if (style.errorLabelUnderTitle) {
            layout_->addWidget(title);
            layout_->addSpacing(ext::h(10));
            layout_->addWidget(label);
        } else {
            layout_->addWidget(label);
            layout_->addSpacing(ext::h(10));
            layout_->addWidget(title);
        }
    } else {
        layout_->addWidget(title);
    }

    if (options_.message) {
        layout_->addSpacing(ext::h(10));
        auto* message = dialogLabel(*options_.message, bodyStyle, textColor, Qt::AlignCenter, this);
        // A fixed width makes a long message wrap and grow downwards instead of widening the
        // dialog.
        message->setFixedWidth(static_cast<int>(ext::w(300)));
        layout_->addWidget(message, 0, Qt::AlignHCenter);
    }
    // Shown for any alert that carries debug text, whether or not it is marked as an error.
    if (!options_.debugMessage.isEmpty()) {
        layout_->addSpacing(ext::h(10));
        layout_->addWidget(dialogLabel(QStringLiteral("DEBUG:\n") + options_.debugMessage, bodyStyle,
                                       QColor(Qt::red), Qt::AlignLeft, this));
    }

    layout_->addSpacing(ext::h(30));
    auto* row = new QWidget(this);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    const QString buttonText = options_.buttonText.value_or(toString(AppTranslates::alertAccept));
    mainButton_ = new WidgetAppButton(
        buttonText,
        [this]() -> QCoro::Task<> {
            pressMainButton();
            co_return;
        },
        ext::h(50), true, row);
    grid->addWidget(mainButton_, 0, 0);
    badge_ = new QLabel(row);
    badge_->setFont(bodyStyle.toFont());
    badge_->setAlignment(Qt::AlignCenter);
    badge_->setStyleSheet(
        QStringLiteral("color: white; background: #99000000; border-radius: %1px; padding: 2px 8px;")
            .arg(static_cast<int>(ext::h(10))));
    // Shares the button's grid cell, so it lies over the button's right end. It is created after
    // the button and therefore stacked above it.
    grid->addWidget(badge_, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    badge_->setVisible(options_.autoTapButtonAfter.has_value());
    badge_->setText(badgeText());
    layout_->addWidget(row);

    if (options_.secondaryButtonText) {
        layout_->addSpacing(ext::h(10));
        auto action = [this]() -> QCoro::Task<> {
            pressSecondaryButton();
            co_return;
        };
        if (style.outlinedSecondaryButton)
            layout_->addWidget(new WidgetAppButtonSecondary(*options_.secondaryButtonText, textColor,
                                                            textColor, ext::h(50), action, this));
        else
            layout_->addWidget(
                new WidgetAppButton(*options_.secondaryButtonText, action, ext::h(50), true, this));
    }
}

// Runs only for alerts with autoTapButtonAfter, so isOperational is never asked for the others.
void WidgetAlert::startCountdown() {
    timer_ = di<ToolsClock>()->periodic(std::chrono::seconds(1), this, [this] { tick(); });
    contextSubscription_ = di<ToolsEventBus>()->subscribe<EventAppContextChanged>(
        [this](const EventAppContextChanged&) { onContextChanged(); });
}

void WidgetAlert::tick() {
    // Presses at one instead of showing "0:00". From 10, nine ticks bring the counter down to 1
    // and the tenth presses, so the full ten seconds pass. A starting value of 0 or 1 presses on
    // the first tick.
    if (remaining_ <= 1) {
        pressMainButton();
        return;
    }
    --remaining_;
    if (badge_)
        badge_->setText(badgeText());
}

// Can be called repeatedly: a press stops the countdown and the destructor does so again.
// Resetting timer_ also makes remainingSeconds() report that nothing is running.
void WidgetAlert::stopCountdown() {
    if (timer_) {
        timer_->cancel();
        timer_.reset();
    }
    if (contextSubscription_) {
        contextSubscription_->unsubscribe();
        contextSubscription_.reset();
    }
    if (badge_)
        badge_->hide();
}

std::optional<int> WidgetAlert::remainingSeconds() const {
    if (!timer_)
        return std::nullopt;
    return remaining_;
}

QString WidgetAlert::badgeText() const {
    // Minutes, then seconds padded to two digits: 75 gives "1:15" and 9 gives "0:09".
    return QStringLiteral("%1:%2").arg(remaining_ / 60).arg(remaining_ % 60, 2, 10, QLatin1Char('0'));
}

// A context change while the link is still down leaves the countdown running. Once it works, the
// alert closes with an empty value, so show() reports closed and onButtonTap is not called.
void WidgetAlert::onContextChanged() {
    if (!options_.isOperational || !options_.isOperational())
        return;
    stopCountdown();
    closeDialog(QVariant());
}

// Reached from the button and from the last tick(). The countdown stops first, so that no further
// tick can press again while the dialog closes.
void WidgetAlert::pressMainButton() {
    stopCountdown();
    const auto onButtonTap = options_.onButtonTap; // the alert may be gone once the dialog closes
    closeDialog(QVariant::fromValue(AlertResult::pressed));
    if (onButtonTap)
        onButtonTap();
}

void WidgetAlert::pressSecondaryButton() {
    stopCountdown();
    closeDialog(QVariant());
}

void WidgetAlert::closeDialog(QVariant result) {
    // dialog_ is null until open() has run and again once the dialog is destroyed; closing then
    // does nothing.
    if (dialog_)
        dialog_->close(std::move(result));
}
