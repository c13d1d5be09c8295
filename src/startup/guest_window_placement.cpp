/*
 * Turns screen events into a single pending placement, which asks ScreenChoice for a screen and
 * moves the window there. The constructor only subscribes, so the first placement needs a call to
 * place() or a screen event. place() compares the choice with what it remembered last time, so an
 * event that leaves the choice unchanged does not disturb a visible window.
 */
#include "startup/guest_window_placement.h"

#include "startup/screen_choice.h"
#include "support/libs/logger/log.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {
// A 1920 by 1080 screen to the right of an equally wide one reads 1920x1080+1920+0.
QString geometryText(const QRect& rect) {
    return QStringLiteral("%1x%2+%3+%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}
} // namespace

GuestWindowPlacement::GuestWindowPlacement(QWidget* window, QString setting)
    : QObject(window)
    , window_(window)
    , setting_(std::move(setting)) {
    auto* app = qGuiApp;
    // The loop below covers only the screens present now; a later one needs its own geometry
    // subscription.
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* added) {
        watch(added);
        schedule();
    });
    connect(app, &QGuiApplication::screenRemoved, this, [this] { schedule(); });
    connect(app, &QGuiApplication::primaryScreenChanged, this, [this] { schedule(); });
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
}

void GuestWindowPlacement::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, [this] { schedule(); });
}

void GuestWindowPlacement::schedule() {
    if (scheduled_)
        return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before placing, so that a screen event raised during the placement can schedule
        // another pass.
        scheduled_ = false;
        place();
    });
}

void GuestWindowPlacement::place() {
    if (!window_)
        return;
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QScreen* primary = QGuiApplication::primaryScreen();
    QList<ScreenChoice::Screen> described;
    // Keeps the order of `screens`, because the index chosen from this list is used on that one.
    for (const QScreen* screen : screens)
        described.append({screen->name(), screen->geometry(), screen == primary});
    const ScreenChoice::Choice choice = ScreenChoice::choose(described, setting_);
    if (choice.index < 0) {
        logW(QStringLiteral("Экран гостя: экранов нет, окно остаётся, где было"));
        window_->showFullScreen();
        return;
    }
    QScreen* chosen = screens[choice.index];
    const QRect geometry = chosen->geometry();
    // The pointer alone is not enough: the same screen object can change its resolution or
    // position.
    const bool changed = chosen != placed_ || chosen->name() != placedName_ || geometry != placedGeometry_;
    if (!changed && window_->isVisible())
        return;
    logI(QStringLiteral("Экран гостя: name[%1] geometry[%2] reason[%3]")
             .arg(chosen->name(), geometryText(geometry), choice.reason));
    placed_ = chosen;
    placedName_ = chosen->name();
    placedGeometry_ = geometry;
    // The native window is made on the chosen screen; a window already shown is moved there.
    window_->winId();
    if (QWindow* handle = window_->windowHandle())
        handle->setScreen(chosen);
    window_->setGeometry(geometry);
    window_->showFullScreen();
}
