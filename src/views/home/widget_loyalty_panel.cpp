/*
 * Paints a white rounded card with a bold one-line title and a wrapped subtitle beneath it, at a
 * fixed scaled height. paintCard() opens its own painter on the widget, so it has to be called
 * during a paint event, with no other painter active on it.
 */
#include "views/home/widget_loyalty_panel.h"

#include "app/libs/extensions/extensions.h"

#include <QPainter>

int WidgetLoyaltyPanel::heightForWidth(int) const {
    return qRound(ext::h(150));
}

void WidgetLoyaltyPanel::paintCard(const QString& title, const QString& subtitle) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const double radius = ext::w(16);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);

    const QRectF inner = QRectF(rect()).marginsRemoved(ext::allDynamic(20));
    QFont font = painter.font();
    // Kept at one or more, since Qt refuses a pixel size of zero.
    font.setPixelSize(qMax(1, qRound(ext::f(28))));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0x30, 0x30, 0x30));
    const QFontMetricsF titleMetrics(font);
    painter.drawText(
        inner, Qt::AlignLeft | Qt::AlignTop,
        titleMetrics.elidedText(ext::toUpperCaseIfDefault(title), Qt::ElideRight, inner.width()));

    font.setBold(false);
    font.setPixelSize(qMax(1, qRound(ext::f(20))));
    painter.setFont(font);
    painter.setPen(QColor(0x70, 0x70, 0x70));
    // titleMetrics still holds the bold title font, so the subtitle starts one title line plus the
    // gap down, even under an empty title.
    painter.drawText(inner.adjusted(0, titleMetrics.height() + ext::h(10), 0, 0),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, subtitle);
}
