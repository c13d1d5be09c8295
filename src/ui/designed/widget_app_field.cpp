/*
 * Stacks a message, a centred input and an underline, and keeps their look in step with the
 * options. The setters and the input's focus events end in refresh(), which applies texts, fonts
 * and colours again from the current state. The message's visibility is the one thing animated:
 * its label is faded through an opacity effect, not hidden.
 */
#include "ui/designed/widget_app_field.h"

#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "ui/designed/widget_app_divider.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {
QString colorCss(const QColor& color) {
    // Written as #AARRGGBB so that transparency survives in the style sheet: black with alpha 128
    // becomes #80000000.
    return color.name(QColor::HexArgb);
}
} // namespace

WidgetAppFieldStyle WidgetAppFieldStyle::current() {
    WidgetAppFieldStyle style;
    style.messageStyle = configSwitch([](const DesignConfigBasic& c) { return c.styleSmall12; },
                                      [](const DesignConfigClassic& c) { return c.styleSmall12; },
                                      [](const DesignConfigModern& c) { return c.styleSmall14; });
    style.messageColor = configSwitch([](const DesignConfigBasic& c) { return c.colorGeneral008D42; },
                                      [](const DesignConfigClassic& c) { return c.colorSecondary625225; },
                                      [](const DesignConfigModern& c) { return c.colorBasicF0F0F0; });
    style.errorColor = configSwitch([](const DesignConfigBasic& c) { return c.colorErrorFF1E1E; },
                                    [](const DesignConfigClassic& c) { return c.colorErrorD15555; },
                                    [](const DesignConfigModern& c) { return c.colorError7F0000; });
    style.focusUnderlineColor = configSwitch([](const DesignConfigBasic& c) { return c.color101010; },
                                             [](const DesignConfigClassic& c) { return c.colorDark808080; },
                                             [](const DesignConfigModern& c) { return c.colorDark583030; });
    return style;
}

WidgetAppField::WidgetAppField(Options options, QWidget* parent)
    : QWidget(parent)
    , options_(std::move(options)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    spacer_ = new QWidget(this);
    spacer_->setFixedHeight(static_cast<int>(ext::h(4)));
    layout->addWidget(spacer_);

    message_ = new QLabel(this);
    message_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    messageOpacity_ = new QGraphicsOpacityEffect(message_);
    message_->setGraphicsEffect(messageOpacity_);
    // No start value is set, so each fade begins at the opacity of that moment, and one
    // interrupted halfway turns back without a jump.
    messageFade_ = new QPropertyAnimation(messageOpacity_, "opacity", this);
    messageFade_->setDuration(400);
    layout->addWidget(message_);

    input_ = new QLineEdit(this);
    input_->setAlignment(Qt::AlignCenter);
    input_->setFrame(false);
    input_->setTextMargins(0, 0, 0, 0);
    input_->setCursorMoveStyle(Qt::LogicalMoveStyle);
    input_->setPlaceholderText(ext::toUpperCaseIfDefault(options_.hintText));
    // Focus events go to the input, not to this widget; the filter is how the underline learns of
    // them.
    input_->installEventFilter(this);
    // This signal also fires when the text is set from code, so onChanged hears of those changes
    // as well as typing.
    connect(input_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (options_.onChanged)
            options_.onChanged(text);
    });
    layout->addWidget(input_);

    // The thickness is fixed at 1 whatever the design's divider size. The colour is left empty
    // because refresh() sets it.
    underline_ =
        new WidgetAppDivider(WidgetAppDivider::Options{options_.underlineMargin, std::nullopt, 1.0}, this);
    layout->addWidget(underline_);

    // The first state is set directly, so a field created with a message shows it without a fade.
    // refresh() has to come last, as it touches all the widgets created above.
    messageOpacity_->setOpacity(isMessageVisible() ? 1.0 : 0.0);
    refresh();
}

void WidgetAppField::setMessage(const QString& message, bool show) {
    // Taken before the options change, so that a fade starts only when visibility really flips;
    // replacing one shown message by another just swaps the text.
    const bool was = isMessageVisible();
    options_.message = message;
    options_.showMessage = show;
    if (was != isMessageVisible()) {
        messageFade_->stop();
        messageFade_->setEndValue(isMessageVisible() ? 1.0 : 0.0);
        messageFade_->start();
    }
    refresh();
}

void WidgetAppField::setError(bool isError) {
    options_.isError = isError;
    refresh();
}

bool WidgetAppField::isMessageVisible() const {
    // An empty message counts as hidden even when asked to show.
    return options_.showMessage && !options_.message.isEmpty();
}

QColor WidgetAppField::messageColor() const {
    return options_.isError ? style_->errorColor : style_->messageColor;
}

QColor WidgetAppField::underlineColor() const {
    // The error colour wins over focus, so a field in error keeps it while being typed in.
    if (options_.isError)
        return style_->errorColor;
    if (input_->hasFocus())
        return style_->focusUnderlineColor;
    return options_.underlineColor;
}

bool WidgetAppField::eventFilter(QObject* watched, QEvent* event) {
    // Qt moves the focus before it sends these events, so hasFocus() already gives the new answer
    // when refresh() picks the underline colour. The event is then passed on, and the input still
    // handles it.
    if (watched == input_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        refresh();
    return QWidget::eventFilter(watched, event);
}

void WidgetAppField::refresh() {
    // The spacer takes up room only while no message is shown.
    spacer_->setVisible(!isMessageVisible());
    message_->setFont(scaledTextStyle(style_->messageStyle).toFont());
    message_->setText(options_.message);
    message_->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(colorCss(messageColor())));

    const QColor inputColor = options_.inputStyle.color.value_or(QColor(Qt::black));
    const QColor hintColor = options_.hintStyle.color.value_or(QColor(Qt::gray));
    input_->setFont(options_.inputStyle.toFont());
    input_->setStyleSheet(
        QStringLiteral("QLineEdit { color: %1; background: transparent; border: none; padding: 0; }")
            .arg(colorCss(inputColor)));
    // The style sheet above colours only the typed text; the hint gets its colour through the
    // palette. Starting from the input's own palette keeps its other roles.
    QPalette palette = input_->palette();
    palette.setColor(QPalette::PlaceholderText, hintColor);
    input_->setPalette(palette);
    underline_->setColor(underlineColor());
}
