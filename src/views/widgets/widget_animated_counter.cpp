#include "views/widgets/widget_animated_counter.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QHideEvent>
#include <QPainter>
#include <QRegularExpression>
#include <cmath>

WidgetAnimatedCounter::WidgetAnimatedCounter(Formatter formatter, int durationMs, QWidget* parent)
    : QWidget(parent)
    , formatter_(std::move(formatter)) {
    animation_.setDuration(durationMs);
    animation_.setEasingCurve(QEasingCurve::InOutCubic);
    QObject::connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& frame) {
        shown_ = frame.toDouble();
        update();
    });
}

WidgetAnimatedCounter::Formatter WidgetAnimatedCounter::numberFormatter(QString prefix, int precision,
                                                                        QString thousandsSeparator,
                                                                        QString suffix) {
    return [=](double value) {
        return prefix + groupThousands(QString::number(value, 'f', qMax(0, precision)), thousandsSeparator) +
               suffix;
    };
}

QString WidgetAnimatedCounter::groupThousands(const QString& number, const QString& separator) {
    static const QRegularExpression groups(QStringLiteral("(\\d{1,3})(?=(\\d{3})+(?!\\d))"));
    QString escaped = separator;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    QString result = number;
    return result.replace(groups, QStringLiteral("\\1") + escaped);
}

void WidgetAnimatedCounter::setValue(double value) {
    // Counting starts only from a value the guest has seen: the first value, and any value given
    // before the counter was painted since it last appeared, is shown at once.
    if (!value_ || !seen_) {
        animation_.stop();
        animation_.setStartValue(value);
        animation_.setEndValue(value);
        value_ = value;
        start_ = value;
        shown_ = value;
        updateGeometry();
        update();
        return;
    }
    if (*value_ == value)
        return;
    start_ = *value_;
    value_ = value;
    animation_.stop();
    animation_.setStartValue(start_);
    animation_.setEndValue(value);
    shown_ = start_;
    animation_.start();
    updateGeometry();
    update();
}

void WidgetAnimatedCounter::setFormatter(Formatter formatter) {
    formatter_ = std::move(formatter);
    updateGeometry();
    update();
}

void WidgetAnimatedCounter::setTextStyle(const TextStyle& style) {
    if (style == style_)
        return;
    style_ = style;
    updateGeometry();
    update();
}

void WidgetAnimatedCounter::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

QString WidgetAnimatedCounter::text() const {
    return formatter_ ? formatter_(shown_) : QString::number(shown_);
}

QSize WidgetAnimatedCounter::sizeHint() const {
    const QFontMetricsF metrics(style_.toFont());
    // Wide enough for both ends of the count, so the layout does not jump while counting.
    const double from = formatter_ ? metrics.horizontalAdvance(formatter_(start_)) : 0;
    const double to = formatter_ ? metrics.horizontalAdvance(formatter_(value_.value_or(0))) : 0;
    return QSize(static_cast<int>(std::ceil(qMax(from, to))) + 1,
                 static_cast<int>(std::ceil(metrics.height())));
}

void WidgetAnimatedCounter::hideEvent(QHideEvent* event) {
    // What was shown before the counter went (behind the idle view, say) is no start for the next
    // count. A minimised window (a spontaneous hide) keeps it.
    if (!event->spontaneous())
        seen_ = false;
    QWidget::hideEvent(event);
}

void WidgetAnimatedCounter::paintEvent(QPaintEvent*) {
    seen_ = true;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(style_.toFont());
    painter.setPen(style_.color.value_or(QColor(Qt::black)));
    painter.drawText(rect(), static_cast<int>(alignment_), text());
}
