/*
 * Shows either the idle view or the main layout, chosen anew by redraw() from the current context.
 * redraw() sets what is visible, places it through layoutChildren() and then has the child widgets
 * rebuild their content. showEvent() calls mount(), which subscribes to scale, design, context and
 * pairing changes; these lead back to redraw() or, for a cleared pairing, to checkConfig(). The
 * mounted_ flag keeps repeated shows from subscribing twice, and the destructor ends the
 * subscriptions through unmount(). The bootstrap and the first-frame hook are started from the
 * first paint, one turn of the event loop later.
 */
#include "views/home/screen_home.h"

#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/models/event_design_update.h"
#include "app/libs/zorvan_core/services/service_zorvan_debug.h"
#include "app/models/events.h"
#include "app/services/service_app_context.h"
#include "app/services/service_display_scale.h"
#include "app/services/service_log_sender.h"
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "support/app/service_registry.h"
#include "support/libs/logger/log.h"
#include "support/tools/tools_async.h"
#include "support/tools/tools_event_bus.h"
#include "ui/designed/widget_app_scaffold.h"
#include "ui/dialogs/tools_navigator.h"
#include "views/debug/zorvan_debug_overlay.h"
#include "views/home/home_bootstrap.h"
#include "views/home/widget_anonym.h"
#include "views/home/widget_client.h"
#include "views/home/widget_idle.h"
#include "views/home/widget_welcome.h"
#include "views/order/dialog_payment.h"
#include "views/order/widget_order.h"
#include "views/promo/widget_promo_bar.h"
#include "views/service/dialog_connect.h"
#include "views/widgets/page_style.h"

#include <QPainter>
#include <QTimer>

namespace {
// Returns a reference to a function-local static, so the setter can assign through it and all
// screens in the process share one hook.
std::function<void()>& firstFrameHook() {
    static std::function<void()> hook;
    return hook;
}
// Read in the deferred turn after the first frame. The handler for a cleared pairing does not look
// at it and starts checkConfig() either way.
bool& bootstrapEnabled() {
    static bool enabled = false;
    return enabled;
}

// Drops every "settings_pin" entry: the debug overlay is on the guest's screen.
void dropSettingsPin(nlohmann::ordered_json& json) {
    // Erasing a missing key does nothing, so objects without the entry pass through unchanged.
    // {"a": [{"settings_pin": 1, "b": 2}]} becomes {"a": [{"b": 2}]}.
    if (json.is_object()) {
        json.erase("settings_pin");
        for (auto& [key, value] : json.items())
            dropSettingsPin(value);
    } else if (json.is_array()) {
        // The elements are taken by reference; with copies the entry would stay in the caller's
        // JSON.
        for (auto& value : json)
            dropSettingsPin(value);
    }
}
} // namespace

// Has an effect on a screen only if called before the turn that follows its first paint.
void ScreenHome::setBootstrapEnabled(bool enabled) {
    bootstrapEnabled() = enabled;
}

QCoro::Task<> ScreenHome::checkConfig() {
    return bootstrap_->checkConfig();
}

// Replaces an earlier hook; an empty function means that nothing is called.
void ScreenHome::setFirstFrameHook(std::function<void()> hook) {
    firstFrameHook() = std::move(hook);
}

// Members are initialised in the order the header declares them, and the list depends on it:
// style_ gives scaffold_ its ground colour, scaffold_ supplies main_, and main_ is the parent of
// the left panel and the order.
ScreenHome::ScreenHome(QWidget* parent)
    : QWidget(parent)
    , style_(PageStyle::current())
    , idle_(new WidgetIdle(this))
    , scaffold_(new WidgetAppScaffold(new QWidget, style_.groundColor, std::nullopt, false, this))
    , main_(scaffold_->body())
    , leftPanel_(new QWidget(main_))
    , client_(new WidgetClient(leftPanel_))
    , anonym_(new WidgetAnonym(leftPanel_))
    , promoBar_(new WidgetPromoBar(leftPanel_))
    , welcome_(new WidgetWelcome(leftPanel_))
    , order_(new WidgetOrder(main_))
    , payment_(new DialogPayment(this))
    , debugOverlay_(ZorvanDebugOverlay::overlay(new QWidget, [this] { return ::DebugPayload(onDebugTap()); }))
    , bootstrap_(std::make_unique<HomeBootstrap>([this] { return mounted_; })) {
    scaffold_->setObjectName(QStringLiteral("HomeScreen_ScaffoldKey"));
    // The main layout, payment card included, lies under the debug overlay.
    scaffold_->setParent(debugOverlay_->child());
    payment_->setParent(debugOverlay_->child());
    // From here on the screen owns the overlay, and through it the scaffold and the payment card.
    debugOverlay_->setParent(this);
    // Without this the Window colour that redraw() puts into the panel's palette would not be
    // painted.
    leftPanel_->setAutoFillBackground(true);
    hideServiceButtonsTimer_.setSingleShot(true);
    connect(&hideServiceButtonsTimer_, &QTimer::timeout, this, [this] {
        showServiceButtons_ = false;
        order_->setShowServiceButtons(false);
    });
    // When the last greeting image has failed, the main layout takes over at once.
    idle_->setOnSlidesGone([this] { ext::redrawIfMounted(this, [this] { redraw(); }); });
    // A child hidden explicitly stays hidden when its parent is shown, so neither view appears
    // before redraw() has chosen.
    idle_->hide();
    payment_->hide();
}

// The handlers registered by mount() hold a raw this, so they have to be gone before the members
// are.
ScreenHome::~ScreenHome() {
    unmount();
}

// Subscribing comes before reading the state. The redraw runs on each show, also when mount()
// returns early.
void ScreenHome::showEvent(QShowEvent* event) {
    mount();
    redraw();
    QWidget::showEvent(event);
}

void ScreenHome::mount() {
    if (mounted_)
        return;
    mounted_ = true;
    di<ServiceLogSender>()->init();
    // Every start of the screen begins with debug mode off.
    di<ServiceZorvanDebug>()->setDebugEnabled(false);
    auto scale = di<ServiceDisplayScale>();
    // Kept as a weak pointer, so the screen does not prolong the service's life and unmount() can
    // tell whether it still exists.
    scale_ = scale;
    scaleListenerId_ = scale->addListener([this] { ext::redrawIfMounted(this, [this] { redraw(); }); });
    auto bus = di<ToolsEventBus>();
    designSubscription_ = bus->subscribe<EventDesignUpdate>(
        [this](const EventDesignUpdate&) { ext::redrawIfMounted(this, [this] { redraw(); }); });
    contextSubscription_ = bus->subscribe<EventAppContextChanged>(
        [this](const EventAppContextChanged&) { ext::redrawIfMounted(this, [this] { redraw(); }); });
    // Unpaired ground: the start-up check opens the connect dialog, unless the flow that forgot
    // the pairing opens one itself (it does so at once; this waits a turn of the loop).
    pairingSubscription_ = bus->subscribe<EventPairingCleared>([this](const EventPairingCleared&) {
        // With this as the context object, Qt drops the call if the screen is destroyed during the
        // wait. Both conditions are tested inside the call, because they may change before it
        // runs.
        QTimer::singleShot(0, this, [this] {
            if (!mounted_ || DialogConnect::isAnyOpen())
                return;
            di<ToolsNavigator>()->clearBackStack(this);
            fireAndForget(checkConfig());
        });
    });
}

void ScreenHome::unmount() {
    if (!mounted_)
        return;
    mounted_ = false;
    hideServiceButtonsTimer_.stop();
    // The services may already be gone when the process ends.
    if (auto scale = scale_.lock())
        scale->removeListener(scaleListenerId_);
    if (designSubscription_)
        designSubscription_->unsubscribe();
    if (contextSubscription_)
        contextSubscription_->unsubscribe();
    if (pairingSubscription_)
        pairingSubscription_->unsubscribe();
    // Dropping the pointers leaves nothing to unsubscribe twice if the screen is mounted again.
    designSubscription_.reset();
    contextSubscription_.reset();
    pairingSubscription_.reset();
}

void ScreenHome::redraw() {
    auto contexts = di<ServiceAppContext>();
    const AppContext* context = contexts->context();
    // A missing orderOpened counts as not opened.
    const bool orderOpened = context && context->orderOpened.value_or(false);

    ZorvanDebugOverlay::refresh(debugOverlay_);
    // The idle view needs a context, no opened order and at least one greeting image. Without a
    // context the main layout is shown.
    if (context && !orderOpened && !contexts->getGreetingPromoImages().isEmpty()) {
        mode_ = Mode::Idle;
        // The scaffold and the payment card are descendants of this overlay, so hiding it takes
        // the whole main layout away.
        debugOverlay_->hide();
        ZorvanDebugOverlay::refresh(idle_->debugOverlay());
        scaffold_->hide();
        payment_->hide();
        idle_->show();
        idle_->update();
        layoutChildren();
        return;
    }

    mode_ = Mode::Main;
    idle_->hide();
    const bool known = context && context->order && context->order->client;
    client_->setVisible(known);
    anonym_->setVisible(!known);

    const bool hasRecommendations =
        context && context->order && !context->order->loyalty.recommendations.isEmpty();
    promoBar_->setVisible(!contexts->getPromotions().isEmpty() || hasRecommendations);
    // Nothing else to show on the left: the brand welcomes the guest instead of a blank half.
    const int cardWidth = leftPanel_->width() - 2 * qRound(ext::w(20));
    // A height of 0 means that the card has nothing to draw. For an anonymous guest with neither
    // text, and with the promotion bar hidden, the welcome appears. The panel width used here is
    // that of the last layout, since layoutChildren() runs further down.
    const bool card = known ? client_->heightForWidth(cardWidth) > 0 : anonym_->heightForWidth(cardWidth) > 0;
    welcome_->setVisible(!card && promoBar_->isHidden());

    const auto scale = di<ServiceDisplayScale>();
    logI(QStringLiteral("ScreenParams isWideScreen[%1] width[%2] height[%3]")
             .arg(scale->isWideScreen() ? "true" : "false")
             .arg(width())
             .arg(height()));

    const bool payment =
        context && (context->isPaymentScreen() || (context->order && context->order->isPayed()));
    style_ = PageStyle::current();
    scaffold_->setBackgroundColor(style_.groundColor);
    debugOverlay_->show();
    // The left column lies on the page's own ground.
    QPalette palette = leftPanel_->palette();
    palette.setColor(QPalette::Window, style_.groundColor);
    leftPanel_->setPalette(palette);
    scaffold_->show();
    payment_->setVisible(payment);
    // The card and the scaffold are siblings under the overlay's child, so raising the card puts
    // it above the main layout.
    if (payment)
        payment_->raise();
    // Has to follow the show() and setVisible() calls: layoutChildren() asks client_->isVisible(),
    // which is true only while the ancestors are visible too.
    layoutChildren();
    main_->update();
    // They rebuild from the context and the design in force (a colour-only design change too).
    order_->refresh();
    payment_->refresh();
    order_->update();
    client_->update();
    anonym_->update();
    if (!welcome_->isHidden())
        welcome_->refresh();
    // Without an order an empty list is passed, so recommendations from an earlier guest do not
    // remain.
    promoBar_->setItems(contexts->getPromotions(), context && context->order
                                                       ? context->order->loyalty.recommendations
                                                       : QList<Recommendation>());
    promoBar_->update();
    payment_->update();
    update();
}

// Places the children again but leaves the choice of view and panels as redraw() made it.
void ScreenHome::resizeEvent(QResizeEvent* event) {
    layoutChildren();
    QWidget::resizeEvent(event);
}

void ScreenHome::layoutChildren() {
    const QRect area = rect();
    idle_->setGeometry(area);
    debugOverlay_->setGeometry(area);
    payment_->setGeometry(area);
    scaffold_->setGeometry(area);
    main_->setGeometry(area);

    // Flex 540 : 484 on wide screens, halves on square ones.
    const bool wide = di<ServiceDisplayScale>()->isWideScreen();
    const double leftFlex = wide ? 540 : 384;
    const double rightFlex = wide ? 484 : 384;
    // The right panel gets the remainder, so rounding leaves no gap between them. On a wide screen
    // of 1920 pixels the left takes 1920 * 540 / 1024 = 1012.5, rounded to 1013, and the right
    // 907.
    const int leftWidth = qRound(area.width() * leftFlex / (leftFlex + rightFlex));
    leftPanel_->setGeometry(0, 0, leftWidth, area.height());
    order_->setGeometry(leftWidth, 0, area.width() - leftWidth, area.height());

    // Left column: gap, loyalty panel padded 20 left and right, gap, promotion bar to the bottom, gap.
    const int gap = qRound(ext::h(20));
    const int side = qRound(ext::w(20));
    const int panelWidth = leftWidth - 2 * side;
    QWidget* loyalty = client_->isVisible() ? static_cast<QWidget*>(client_) : anonym_;
    // The cap keeps a gap above and below a tall card. With a gap of 20, a card of 208 and a
    // column of 768, the bar starts at 20 + 208 + 20 = 248 and gets 768 - 248 - 20 = 500.
    const int loyaltyHeight = qMin(loyalty->heightForWidth(panelWidth), area.height() - 2 * gap);
    client_->setGeometry(side, gap, panelWidth, loyaltyHeight);
    anonym_->setGeometry(side, gap, panelWidth, loyaltyHeight);
    const int promoTop = gap + loyaltyHeight + gap;
    const int promoRoom = qMax(0, area.height() - promoTop - gap);
    // The bar fills the rest of the column; its square pages stand on its bottom edge.
    promoBar_->setGeometry(0, promoTop, leftWidth, promoRoom);
    // Takes the area of both the card and the bar; they do not collide, as redraw() shows the
    // welcome only when neither has anything to show.
    welcome_->setGeometry(side, gap, panelWidth, qMax(0, area.height() - 2 * gap));
}

// isHidden() reads the widget's own flag, whatever its ancestors do. The getters below test mode_
// as well, because the idle branch of redraw() leaves the flags of the client panel, the bar and
// the welcome as they were.
bool ScreenHome::isPaymentShown() const {
    return mode_ == Mode::Main && !payment_->isHidden();
}
bool ScreenHome::isClientPanelShown() const {
    return mode_ == Mode::Main && !client_->isHidden();
}
bool ScreenHome::isPromoBarShown() const {
    return mode_ == Mode::Main && !promoBar_->isHidden();
}
bool ScreenHome::isWelcomeShown() const {
    return mode_ == Mode::Main && !welcome_->isHidden();
}

QPair<int, int> ScreenHome::panelWidths() const {
    return {leftPanel_->width(), order_->width()};
}

void ScreenHome::onDoubleTap() {
    showServiceButtons_ = !showServiceButtons_;
    // Stopped on both paths, so a timer left from an earlier tap cannot cut a new showing short.
    hideServiceButtonsTimer_.stop();
    if (showServiceButtons_)
        hideServiceButtonsTimer_.start(serviceButtonsMs);
    order_->setShowServiceButtons(showServiceButtons_);
}

void ScreenHome::mouseDoubleClickEvent(QMouseEvent* event) {
    onDoubleTap();
    QWidget::mouseDoubleClickEvent(event);
}

ScreenHome::DebugPayload ScreenHome::onDebugTap() const {
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    const auto terminals = di<ServiceTerminals>();
    data["terminalId"] = terminals->terminalId().toStdString();
    // The PIN is removed from the JSON made here, not from the stored configuration. Absent data
    // is written as null, so the overlay still lists the key.
    if (const auto& connect = terminals->connectData()) {
        nlohmann::ordered_json config = connect->config.toJson();
        dropSettingsPin(config);
        data["config"] = std::move(config);
    } else {
        data["config"] = nullptr;
    }
    const AppContext* context = di<ServiceAppContext>()->context();
    data["context"] = context ? context->toJson() : nlohmann::ordered_json(nullptr);
    const auto& startPayload = di<ServicePayloads>()->startPayload();
    data["startPayloadData"] = startPayload ? startPayload->toJson() : nlohmann::ordered_json(nullptr);
    return {QStringLiteral("ScreenHomeState"), std::move(data)};
}

void ScreenHome::paintEvent(QPaintEvent* event) {
    // Set before the call is queued, so a second paint in the same turn does not queue it again.
    // The bootstrap is started before the hook is called.
    if (!firstFramePainted_) {
        firstFramePainted_ = true;
        // After the frame, not inside it: the hook may start long work.
        QTimer::singleShot(0, this, [this] {
            if (bootstrapEnabled())
                fireAndForget(checkConfig());
            if (firstFrameHook())
                firstFrameHook()();
        });
    }
    QWidget::paintEvent(event);
}
