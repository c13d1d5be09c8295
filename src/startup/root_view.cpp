#include "startup/root_view.h"

#include "app/services/service_display_scale.h"
#include "support/app/service_registry.h"
#include "views/home/screen_home.h"

#include <QFont>
#include <QResizeEvent>

RootView::RootView(QWidget* parent)
    : QWidget(parent)
    , screenHome_(new ScreenHome(this)) {
    setWindowTitle(QStringLiteral("Guest screen"));
    // The brand family; the bundled open font stands in for it when the brand files are absent.
    setFont(QFont(QStringLiteral("Pragmatica")));
}

void RootView::resizeEvent(QResizeEvent* event) {
    // The screen takes its new size first, so that the redraw the scale change triggers lays out
    // and reports the new size.
    screenHome_->setGeometry(rect());
    di<ServiceDisplayScale>()->init(this);
    QWidget::resizeEvent(event);
}
