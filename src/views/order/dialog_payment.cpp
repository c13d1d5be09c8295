#include "views/order/dialog_payment.h"

#include "app/libs/extensions/extensions.h"
#include "app/services/service_app_context.h"
#include "support/app/service_registry.h"

#include <QPainter>

void DialogPayment::paintEvent(QPaintEvent*) {
    const AppContext* context = di<ServiceAppContext>()->context();
    const bool paid = context && context->order && context->order->isPayed();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, 102));
    const QSizeF cardSize(ext::w(480), ext::h(260));
    const QRectF card(QPointF(width() / 2.0 - cardSize.width() / 2, height() / 2.0 - cardSize.height() / 2),
                      cardSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, ext::w(24), ext::w(24));

    QFont font = painter.font();
    font.setPixelSize(qMax(1, qRound(ext::f(30))));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0x30, 0x30, 0x30));
    painter.drawText(card, Qt::AlignCenter | Qt::TextWordWrap,
                     ext::toUpperCaseIfDefault(paid ? QStringLiteral("Спасибо за заказ!")
                                                    : QStringLiteral("Ожидаем оплату")));
}
