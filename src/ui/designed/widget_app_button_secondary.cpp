/*
 * Draws an outlined button with the same layering as the main one: a HapticWidget takes the mouse
 * over a painted Surface and, after the shrink, starts press(), which passes the action to busy_.
 * The font and corner radius come from the main button's style record and follow the design, while
 * the border and text colours stay as given to the constructor.
 */
#include "ui/designed/widget_app_button_secondary.h"

#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "support/tools/tools_async.h"
#include "ui/designed/haptic_widget.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

class WidgetAppButtonSecondary::Surface : public QWidget {
public:
    explicit Surface(WidgetAppButtonSecondary* button)
        : button_(button) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The border is sized here rather than taken from the style's borderWidth, which belongs
        // to the main button.
        const double border = ext::w(1);
        const WidgetAppButtonStyle& style = button_->style_.get();
        const double radius = style.cornerRadius;
        p.setPen(QPen(button_->borderColor_, border));
        // No brush is set, so the inside stays unpainted. The inset of half a border keeps the
        // stroke, centred on its path, within the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), radius,
                          radius);
        p.setFont(scaledTextStyle(style.textStyle).toFont());
        p.setPen(button_->textColor_);
        const QRectF inner = QRectF(rect()).adjusted(ext::w(8), 1, -ext::w(8), -1);
        const QString text = ext::toUpperCaseIfDefault(button_->text_);
        // The painter's metrics follow the font set above, so the font must be set before the text
        // is shortened to the inner width.
        p.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine,
                   p.fontMetrics().elidedText(text, Qt::ElideRight, static_cast<int>(inner.width())));
    }

private:
    WidgetAppButtonSecondary* button_;
};

WidgetAppButtonSecondary::WidgetAppButtonSecondary(QString secondaryButtonText, QColor borderColor,
                                                   QColor textColor, double height, Action onTap,
                                                   QWidget* parent)
    : QWidget(parent)
    , text_(std::move(secondaryButtonText))
    , borderColor_(std::move(borderColor))
    , textColor_(std::move(textColor))
    , height_(height)
    , onTap_(std::move(onTap)) {
    // The surface is made without a parent; the HapticWidget constructor becomes its owner.
    haptic_ = new HapticWidget(
        new Surface(this), [this] { fireAndForget(press()); }, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(haptic_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(static_cast<int>(height_));
}

QCoro::Task<> WidgetAppButtonSecondary::press() {
    co_await busy_.run(onTap_);
}

QSize WidgetAppButtonSecondary::sizeHint() const {
    // Asks for room for the whole text plus the side padding; the ellipsis is for layouts that
    // give less.
    const double width = 2 * ext::w(8) + QFontMetricsF(scaledTextStyle(style_->textStyle).toFont())
                                             .horizontalAdvance(ext::toUpperCaseIfDefault(text_));
    return {static_cast<int>(std::ceil(width)), static_cast<int>(height_)};
}
