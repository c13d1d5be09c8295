/*
 * Builds the main button from nested widgets: the button holds the text, enabled state and style,
 * a HapticWidget inside it takes the mouse, and a Surface inside that paints. A tap plays the
 * shrink and then starts press(), which hands the action to busy_ if the button is enabled. The
 * surface keeps no look of its own apart from a running colour fade; it reads the rest from the
 * button at each paint, so a change of state needs only a repaint.
 */
#include "ui/designed/widget_app_button.h"

#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "support/tools/tools_async.h"
#include "ui/designed/haptic_widget.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

// --- Style ---------------------------------------------------------------------------------------

WidgetAppButtonStyle WidgetAppButtonStyle::current() {
    WidgetAppButtonStyle style;
    style.textStyle = configSwitch([](const DesignConfigBasic& c) { return c.styleMedium20; },
                                   [](const DesignConfigClassic& c) { return c.styleSmall14; },
                                   [](const DesignConfigModern& c) { return c.styleMedium20; });
    style.backgroundColor = configSwitch([](const DesignConfigBasic& c) { return c.colorGeneralFF1E1E; },
                                         [](const DesignConfigClassic& c) { return c.colorGeneralD1B155; },
                                         [](const DesignConfigModern& c) { return c.colorSecondaryFFDC60; });
    style.disabledBackgroundColor =
        configSwitch([](const DesignConfigBasic& c) { return c.colorBasicF8F8F8; },
                     [](const DesignConfigClassic& c) { return c.colorSecondary625225; },
                     [](const DesignConfigModern& c) { return c.colorDark583030; });
    const auto& design = di<ServiceZorvanDesign>()->designConfig();
    // A text colour set by the design itself wins over the per-design defaults and serves both
    // states, so disabled text then looks the same as enabled text.
    if (const auto& brand = design.buttonPrimaryTextColor) {
        style.textColor = *brand;
        style.disabledTextColor = *brand;
    } else {
        style.textColor = configSwitch(
            [](const DesignConfigBasic& c) { return c.colorBasicF8F8F8; },
            [](const DesignConfigClassic& c) { return c.colorBasic080808; },
            [](const DesignConfigModern& c) { return isDark() ? c.colorBasicF0F0F0 : c.colorBasic202020; });
        style.disabledTextColor = configSwitch(
            [](const DesignConfigBasic& c) { return c.colorBasicD8D8D8; },
            [](const DesignConfigClassic& c) { return c.colorBasic080808; },
            [](const DesignConfigModern& c) { return isDark() ? c.colorBasicF0F0F0 : c.colorBasic202020; });
    }
    // The design's own radius comes first, even when it is 0; only an absent one falls back to 4
    // for the basic design and 0 for the others.
    style.cornerRadius = design.buttonBorderRadius.value_or(isBasic() ? 4.0 : 0.0);
    style.borderWidth = dividerSize();
    // The modern plain colour at 10 %: it darkens the button in the light theme, and lightens it
    // in the dark one, where that colour is white.
    style.disabledVeil = onlyModern([](const DesignConfigModern& c) -> std::optional<QColor> {
        QColor veil = c.colorPlain000000;
        veil.setAlpha(26);
        return veil;
    });
    return style;
}

// The painted face of the button; its colour change animates over 200 ms.
class WidgetAppButton::Surface : public QWidget {
public:
    explicit Surface(WidgetAppButton* button)
        : button_(button) {
        setObjectName(QStringLiteral("entrance"));
        fade_.setDuration(200);
        connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    void animateTo(const QColor& from, const QColor& to) {
        // The caller passes the starting colour, because by now the button already reports the new
        // one.
        fade_.stop();
        fade_.setStartValue(from);
        fade_.setEndValue(to);
        fade_.start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const WidgetAppButtonStyle& style = button_->style_.get();
        const double border = style.borderWidth;
        // A pen is centred on its path, so the box is inset by half the border to keep the whole
        // stroke inside the widget: a border of 2 moves each side in by 1.
        const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
        QPainterPath shape;
        shape.addRoundedRect(box, style.cornerRadius, style.cornerRadius);
        // Outside a fade the colour is asked of the button, so a new design shows at the next
        // paint without animating.
        const QColor background = fade_.state() == QAbstractAnimation::Running
                                      ? fade_.currentValue().value<QColor>()
                                      : button_->backgroundColor();
        p.setClipPath(shape);
        p.fillPath(shape, background);
        // The veil covers the fill only: the border and the text are painted after it and keep
        // their full colours.
        if (const auto veil = button_->disabledVeil())
            p.fillPath(shape, *veil);
        // The clip follows the middle of the border line, so leaving it on would cut off the outer
        // half of the stroke.
        p.setClipping(false);
        p.setPen(QPen(background, border));
        p.drawPath(shape);

        if (button_->text().isEmpty())
            return;
        p.setFont(scaledTextStyle(style.textStyle).toFont());
        p.setPen(button_->textColor());
        const QRectF textBox = QRectF(rect()).adjusted(ext::w(8), 0, -ext::w(8), 0);
        p.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine, ext::toUpperCaseIfDefault(button_->text()));
    }

private:
    WidgetAppButton* button_;
    QVariantAnimation fade_;
};

WidgetAppButton::WidgetAppButton(QString text, Action onTap, double height, bool isEnabled, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
    , onTap_(std::move(onTap))
    , height_(height)
    , isEnabled_(isEnabled) {
    // The surface starts without a parent and is adopted by the HapticWidget constructor, so it
    // has to exist first. Its own constructor only stores the button pointer and does not read the
    // button's state.
    surface_ = new Surface(this);
    haptic_ = new HapticWidget(
        surface_, [this] { fireAndForget(press()); }, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(haptic_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The cast drops the fraction, here and in sizeHint(): a height of 48.6 gives 48 in both.
    setFixedHeight(static_cast<int>(height_));
}

void WidgetAppButton::setText(const QString& text) {
    text_ = text;
    // The preferred width depends on the text, so the layout has to ask for the size hint again.
    updateGeometry();
    surface_->update();
}

void WidgetAppButton::setButtonEnabled(bool isEnabled) {
    // Setting the same state again must not restart the fade.
    if (isEnabled == isEnabled_)
        return;
    // Read before the flag changes, since backgroundColor() depends on it; afterwards both ends of
    // the fade would be the same colour.
    const QColor from = backgroundColor();
    isEnabled_ = isEnabled;
    surface_->animateTo(from, backgroundColor());
}

QCoro::Task<> WidgetAppButton::press() {
    // The haptic wrapper knows nothing of the enabled state, so a disabled button still shrinks
    // when tapped; only the action is held back here.
    if (!isEnabled_)
        co_return;
    co_await busy_.run(onTap_);
}

QColor WidgetAppButton::backgroundColor() const {
    return isEnabled_ ? style_->backgroundColor : style_->disabledBackgroundColor;
}

QColor WidgetAppButton::textColor() const {
    return isEnabled_ ? style_->textColor : style_->disabledTextColor;
}

double WidgetAppButton::cornerRadius() {
    // Being static, it has no kept record to use and resolves a whole style at each call.
    return WidgetAppButtonStyle::current().cornerRadius;
}

std::optional<QColor> WidgetAppButton::disabledVeil() const {
    if (isEnabled_)
        return std::nullopt;
    return style_->disabledVeil;
}

QSize WidgetAppButton::sizeHint() const {
    double width = 2 * ext::w(8);
    // Measures the text with the font and letter case the surface paints with, so the two must
    // change together. With a padding of 8 a side, text 61.2 wide gives 77.2, rounded up to 78.
    if (!text_.isEmpty())
        width += QFontMetricsF(scaledTextStyle(style_->textStyle).toFont())
                     .horizontalAdvance(ext::toUpperCaseIfDefault(text_));
    return {static_cast<int>(std::ceil(width)), static_cast<int>(height_)};
}
