/*
 * Keeps the order panel in step with the current context. A refresh copies the order and the style
 * in, hands the order to the tiles and the summary, places the children from the bottom up so that
 * the list gets the height left over, and then gives the list its positions. The price-width
 * controller is shared with the list, which is laid out again once a pass completes. Painting
 * draws just the ground and the title bar from the copied state, while taps on the service icons
 * start coroutines that open dialogs.
 */
#include "views/order/widget_order.h"

#include "app/app_translates.h"
#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/services/service_app_context.h"
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "support/app/service_registry.h"
#include "support/tools/tools_async.h"
#include "ui/designed/widget_app_icon.h"
#include "views/dialogs/home_dialogs.h"
#include "views/order/order_panel_style.h"
#include "views/order/widget_order_list.h"
#include "views/order/widget_order_loyalty.h"
#include "views/order/widget_order_summary.h"
#include "views/widgets/page_style.h"
#include "views/widgets/text_cut_report.h"

#include <QLayout>
#include <QPainter>
#include <QPointer>

namespace {

const QString kSettingsIcon = QStringLiteral("assets/icons/settings.32.svg");
const QString kDebugIcon = QStringLiteral("assets/icons/debug_report.32.svg");

// The reference points into the live context, so refresh copies the order at once. Without a
// context or an order it names one empty order that lives as long as the program.
const Order& currentOrder() {
    static const Order empty;
    const AppContext* context = di<ServiceAppContext>()->context();
    return context && context->order ? *context->order : empty;
}

} // namespace

WidgetOrderStyle WidgetOrderStyle::current() {
    WidgetOrderStyle style;
    style.panelColor = OrderPanelStyle::current().groundColor;
    // The bar lies on the page's own ground.
    style.titleBarColor = PageStyle::current().groundColor;
    style.titleColor = configSwitch(
        [](const DesignConfigBasic& c) { return c.color101010; },
        [](const DesignConfigClassic& c) { return c.colorGeneralD1B155; },
        [](const DesignConfigModern& c) { return isLight() ? c.colorBasicF0F0F0 : c.colorBasic202020; });
    style.titleFont = textSwitch([](const DesignConfigBasic& c) { return c.styleName40.withSize(30); },
                                 [](const DesignConfigClassic& c) { return c.styleName50.withSize(36); },
                                 [](const DesignConfigModern& c) { return c.styleName42.withSize(30); })
                          .toFont();
    return style;
}

WidgetOrder::WidgetOrder(QWidget* parent)
    : QWidget(parent)
    , list_(new WidgetOrderList(this))
    , loyalty_(new WidgetOrderLoyalty(this))
    , summary_(new WidgetOrderSummary(this))
    , debug_(new WidgetAppIcon(kDebugIcon, 32, std::nullopt, {}, this))
    , settings_(new WidgetAppIcon(kSettingsIcon, 32, std::nullopt, {}, this)) {
    debug_->setObjectName(QStringLiteral("WidgetOrder_Debug"));
    settings_->setObjectName(QStringLiteral("WidgetOrder_Settings"));
    debug_->setOnTap([this] { fireAndForget(onTapDebug()); });
    settings_->setOnTap([this] { fireAndForget(onTapSettings()); });
    debug_->hide();
    settings_->hide();
    // Called from inside the checkWidth call that delivers the last expected width.
    priceWidth_.setOnComplete([this] {
        // The widest amount is known: every cell takes it as its minimum.
        ext::redrawIfMounted(this, [this] { list_->relayout(); });
    });
    // Stands last because refresh uses the children created above, and a width pass it starts
    // reports through the callback just set.
    refresh();
}

void WidgetOrder::setShowServiceButtons(bool show) {
    showServiceButtons_ = show;
    layoutChildren();
}

QString WidgetOrder::titleText() const {
    QString title = toUpperCaseIfDefault(AppTranslates::orderTitle);
    if (order_.number)
        title += QLatin1Char(' ') + *order_.number;
    return title;
}

void WidgetOrder::refresh() {
    style_ = WidgetOrderStyle::current();
    // Taken before any layout, since layoutChildren asks this copy whether the tiles are shown.
    order_ = currentOrder();
    const auto contexts = di<ServiceAppContext>();
    const AppContext* context = contexts->context();

    // The list sets the pass's expected count from the amount cells it lays out.
    priceWidth_.reset();

    debug_->setColor(style_.titleColor);
    settings_->setColor(style_.titleColor);
    loyalty_->setOrder(order_);
    summary_->setOrder(order_, context ? context->roundingRule : RoundingRule::down);
    // The tiles and the summary already hold the new order, so their heights are current, and the
    // list has its width before it receives the positions.
    layoutChildren();
    list_->setOrderItems(order_.orderItems, priceWidth_);
    // For a panel shown at revision 7, a refresh still at 7, after a theme change for instance,
    // asks for no scrolling, while one at 8 does. A hidden panel is left out.
    if (isVisible() && contexts->revision() != shownRevision_)
        list_->scheduleScrollToEnd();
    update();
}

void WidgetOrder::showEvent(QShowEvent* event) {
    // A panel that appears shows its order from the top.
    shownRevision_ = di<ServiceAppContext>()->revision();
    QWidget::showEvent(event);
}

bool WidgetOrder::event(QEvent* event) {
    // The summary or the tiles asked for another height (new fonts, a new scale, texts set after
    // the last layout): the bottom of the panel is placed again, so that it stands the same
    // whenever and in whatever order its parts were last changed.
    if (event->type() == QEvent::LayoutRequest)
        layoutChildren();
    return QWidget::event(event);
}

void WidgetOrder::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutChildren();
}

QRect WidgetOrder::titleBarRect() const {
    return QRect(0, 0, width(), qRound(ext::h(80)));
}

void WidgetOrder::layoutChildren() {
    const QRect bar = titleBarRect();
    const int icon = qRound(ext::w(32));
    const int right = width() - qRound(ext::w(20));
    const int iconTop = bar.top() + (bar.height() - icon) / 2;
    // At scale 1 and a width of 480, right is 460: settings starts at 428 and debug at 380, both
    // 24 below the top of the 80 unit bar.
    settings_->setGeometry(right - icon, iconTop, icon, icon);
    debug_->setGeometry(right - icon - qRound(ext::w(16)) - icon, iconTop, icon, icon);
    settings_->setVisible(showServiceButtons_);
    debug_->setVisible(showServiceButtons_);

    // Padded 20 units on every side but 15 on the right.
    const QRect content =
        QRect(QPoint(0, bar.bottom() + 1), QPoint(width() - 1, height() - 1))
            .adjusted(qRound(ext::w(20)), qRound(ext::h(20)), -qRound(ext::w(15)), -qRound(ext::h(20)));
    const int gap = qRound(ext::h(20));
    // The first row below the free space, one past QRect::bottom(), which is the last row inside.
    // With a content top of 100, bottom at 980, a summary of 200 and tiles of 100, the summary
    // starts at 780, the tiles at 660, and the list gets 100 to 640.
    int bottom = content.bottom() + 1;
    const int summaryHeight = summary_->sizeHint().height();
    summary_->setGeometry(content.left(), bottom - summaryHeight, content.width(), summaryHeight);
    // New texts change the summary's columns even when its size stays.
    summary_->layout()->activate();
    bottom -= summaryHeight + gap;
    const bool loyaltyShown = WidgetOrderLoyalty::isShown(order_);
    loyalty_->setVisible(loyaltyShown);
    // Hidden tiles take neither height nor gap, so the list reaches down to the gap above the
    // summary.
    if (loyaltyShown) {
        const int loyaltyHeight = loyalty_->tileHeight();
        loyalty_->setGeometry(content.left(), bottom - loyaltyHeight, content.width(), loyaltyHeight);
        bottom -= loyaltyHeight + gap;
    }
    list_->setGeometry(content.left(), content.top(), content.width(), qMax(0, bottom - content.top()));
}

void WidgetOrder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), style_.panelColor);
    const QRect bar = titleBarRect();
    painter.fillRect(bar, style_.titleBarColor);

    const QFont& font = style_.titleFont;
    painter.setFont(font);
    painter.setPen(style_.titleColor);
    const QFontMetricsF metrics(font);
    const double left = ext::w(20);
    // The title gives way to the service icons only while they are shown; otherwise it runs to the
    // right padding.
    const double right = showServiceButtons_ ? debug_->geometry().left() - ext::w(16) : width() - ext::w(20);
    const QString title = titleText();
    TextCutReport::check(QStringLiteral("WidgetOrder title"), title, metrics, right - left);
    painter.drawText(QRectF(left, bar.top(), right - left, bar.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(title, Qt::ElideRight, right - left));
}

QCoro::Task<> WidgetOrder::onTapSettings() {
    // The panel may be destroyed while a dialog is awaited, so after the PIN dialog it is reached
    // through this guard, and a panel gone or hidden by then ends the flow.
    QPointer<WidgetOrder> self(this);
    if (!di<ServiceTerminals>()->getSettingsPin().isEmpty()) {
        const DialogResult pin = co_await HomeDialogs::open(HomeDialogs::Kind::settingsPin, this);
        if (!self || !self->isVisible() || pin != DialogResult::accepted)
            co_return;
    }
    if (!di<ServicePayloads>()->data())
        co_await HomeDialogs::open(HomeDialogs::Kind::connect, self, true);
    else
        co_await HomeDialogs::open(HomeDialogs::Kind::status, self);
}

QCoro::Task<> WidgetOrder::onTapDebug() {
    // No member is read after the wait, so unlike onTapSettings this keeps no QPointer.
    co_await HomeDialogs::open(HomeDialogs::Kind::debugScreen, this);
}
