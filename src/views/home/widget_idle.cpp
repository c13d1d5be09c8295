#include "views/home/widget_idle.h"

#include "app/libs/extensions/extensions.h"
#include "app/services/service_app_context.h"
#include "support/app/service_registry.h"

#include <QPainter>

void WidgetIdle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0x30, 0x30, 0x30));
    const AppContext* context = di<ServiceAppContext>()->context();
    const QString greeting = context && context->greetingText ? *context->greetingText : QString();
    QFont font = painter.font();
    font.setPixelSize(qMax(1, qRound(ext::f(40))));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect().adjusted(qRound(ext::w(40)), 0, -qRound(ext::w(40)), 0),
                     Qt::AlignCenter | Qt::TextWordWrap, ext::toUpperCaseIfDefault(greeting));
}
