/*
 * Lays a small icon over a child widget and turns mouse gestures on it into actions. buildIcon
 * routes the badge's events to eventFilter, where a press starts the long-press timer, a move past
 * the drag distance hides the icon and a release in place calls tap. pressAt_, longPressed_ and
 * longPressTimer_ carry one gesture across those events. hideIcon also sets isHidden_, so the icon
 * stays away; after a plain switch-off through dropIcon, setAppearance can build it again.
 */
#include "ui/debug/debug_overlay.h"

#include "support/app/service_registry.h"
#include "support/tools/tools_async.h"
#include "ui/debug/screen_debug_data.h"
#include "ui/designed/widget_app_icon.h"
#include "ui/dialogs/tools_navigator.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QVBoxLayout>
#include <chrono>

namespace {
// The round badge behind the debugging symbol.
class IconBadge : public QWidget {
public:
    IconBadge(QColor background, QWidget* parent)
        : QWidget(parent)
        , background_(std::move(background)) {
        // Leaves the corners outside the circle see-through.
        setAttribute(Qt::WA_TranslucentBackground);
    }

    void setBackground(const QColor& background) {
        if (background_ == background)
            return;
        background_ = background;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(background_);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor background_;
};

// Both parameters are taken by value so that they live in the coroutine's frame; the QPointer
// turns null if the overlay is destroyed.
QCoro::Task<> openScreen(QPointer<QWidget> context, DebugPayload payload) {
    // The screen is created here: it belongs to the route it is pushed into.
    auto* screen = new ScreenDebugData(std::move(payload));
    co_await di<ToolsNavigator>()->push(context, screen);
}
} // namespace

DebugOverlay::DebugOverlay(QWidget* child, bool isEnabled, QColor iconBackground, QColor iconColor,
                           PayloadProvider onTap, std::function<void()> onLongTap, QWidget* parent)
    : QWidget(parent)
    , child_(child)
    , isEnabled_(isEnabled)
    , onTap_(std::move(onTap))
    , onLongTap_(std::move(onLongTap)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    if (isEnabled_)
        buildIcon(iconBackground, iconColor);
}

void DebugOverlay::buildIcon(const QColor& iconBackground, const QColor& iconColor) {
    // 32 + 2 * 4 = 40 pixels a side, with the symbol placed 4 pixels in from each edge.
    const int side = iconSize + 2 * iconPadding;
    icon_ = new IconBadge(iconBackground, this);
    icon_->setObjectName(QStringLiteral("debugOverlayIcon"));
    icon_->setFixedSize(side, side);
    icon_->setCursor(Qt::PointingHandCursor);
    symbol_ = new WidgetAppIcon(iconAsset, iconSize, iconColor, {}, icon_);
    symbol_->setGeometry(iconPadding, iconPadding, iconSize, iconSize);
    // The badge takes the gestures.
    symbol_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The effect covers the badge together with its child, the symbol, so one opacity fades both.
    // The badge takes ownership of it.
    auto* fade = new QGraphicsOpacityEffect(icon_);
    fade->setOpacity(opacity);
    icon_->setGraphicsEffect(fade);
    icon_->installEventFilter(this);
    placeIcon();
}

void DebugOverlay::setAppearance(bool isEnabled, QColor iconBackground, QColor iconColor) {
    isEnabled_ = isEnabled;
    if (!isEnabled_) {
        if (icon_)
            dropIcon();
        return;
    }
    if (isHidden_)
        return;
    if (!icon_) {
        buildIcon(iconBackground, iconColor);
        return;
    }
    // The cast holds because buildIcon is the one place that gives icon_ a widget, and it makes an
    // IconBadge.
    static_cast<IconBadge*>(icon_)->setBackground(iconBackground);
    symbol_->setColor(iconColor);
}

QWidget* DebugOverlay::icon() const {
    return isHidden_ ? nullptr : icon_;
}

void DebugOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeIcon();
}

void DebugOverlay::placeIcon() {
    if (!icon_ || isHidden_)
        return;
    // In an overlay of 400 by 300 the 40-pixel badge lands at 400 - 4 - 40 = 356 and 300 - 4 - 40
    // = 256.
    icon_->move(width() - edgeGap - icon_->width(), height() - edgeGap - icon_->height());
    icon_->raise();
    // A child widget created after its parent became visible stays hidden until it is shown
    // explicitly.
    icon_->show();
}

void DebugOverlay::hideIcon() {
    isHidden_ = true;
    dropIcon();
}

// Needs a non-null icon_: setAppearance tests it before calling, and hideIcon is reached from
// eventFilter after the same test.
void DebugOverlay::dropIcon() {
    // The timer is stopped and the press forgotten first, so no long press fires for an icon that
    // is gone.
    if (longPressTimer_)
        longPressTimer_->cancel();
    pressAt_.reset();
    // Not deleted here: this may run inside the icon's own mouse handling.
    icon_->hide();
    icon_->deleteLater();
    icon_ = nullptr;
    symbol_ = nullptr;
}

void DebugOverlay::tap() {
    if (!onTap_)
        return;
    std::optional<DebugPayload> payload = onTap_();
    // A screen with nothing to show gives no payload, and nothing opens.
    if (!payload)
        return;
    fireAndForget(openScreen(this, std::move(*payload)));
}

bool DebugOverlay::eventFilter(QObject* watched, QEvent* event) {
    // icon_ is null once the icon is dropped, so events that still reach the old widget before its
    // deletion go to the base class.
    if (watched != icon_ || !icon_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        pressAt_ = mouse->globalPosition().toPoint();
        longPressed_ = false;
        const auto hold =
            std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval());
        longPressTimer_ = di<ToolsClock>()->singleShot(hold, this, [this] {
            if (!pressAt_)
                return;
            // Set before the callback runs: from here on a move no longer hides the icon and the
            // release no longer counts as a tap.
            longPressed_ = true;
            if (onLongTap_)
                onLongTap_();
        });
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The distance is the sum of both axes: 6 pixels across and 4 down make 10. After hideIcon
        // the icon_ pointer is null, so nothing below may use it.
        if (pressAt_ && !longPressed_ &&
            (mouse->globalPosition().toPoint() - *pressAt_).manhattanLength() >=
                QApplication::startDragDistance()) {
            // Any drag starting on the icon means "out of my way".
            hideIcon();
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !pressAt_)
            break;
        // The gesture is closed before tap runs the screen's own code.
        pressAt_.reset();
        if (longPressTimer_)
            longPressTimer_->cancel();
        // The position is relative to the icon, so letting go outside its rectangle opens nothing,
        // even when the move was too short for a drag.
        if (!longPressed_ && icon_->rect().contains(mouse->position().toPoint()))
            tap();
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
