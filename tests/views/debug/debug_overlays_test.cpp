/*
 * Drives the home screen in a real RootView and checks what debug mode adds to it: an icon that
 * exists while the mode is on, the data view or debug screen it opens, and the cover it lays over
 * dialogs. One fixture installs the dialogs and the overlay before building the view, then turns
 * the mode on by hand and redraws. A second runs the application's own start-up, where the mode
 * ends up on and is off again once the window shows. Routes are read from the navigator, and a
 * manual clock decides between tap and long press.
 */
#include "app/libs/zorvan_core/services/service_zorvan_debug.h"
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/services/service_app_context.h"
#include "common/app_fixture.h"
#include "configs/config.h"
#include "startup/app.h"
#include "startup/root_view.h"
#include "support/app/service_registry.h"
#include "support/tools/json_exact.h"
#include "support/tools/tools_clock.h"
#include "support/tools/tools_storage.h"
#include "ui/debug/debug_overlay_host.h"
#include "ui/debug/screen_debug_data.h"
#include "ui/designed/widget_app_icon.h"
#include "ui/dialogs/tools_navigator.h"
#include "ui/dialogs/widget_general_dialog.h"
#include "views/debug/screen_debug.h"
#include "views/debug/zorvan_debug_overlay.h"
#include "views/dialogs/home_dialogs.h"
#include "views/dialogs/install_home_dialogs.h"
#include "views/home/screen_home.h"
#include "views/order/widget_order.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QStyleHints>
#include <QTest>

namespace {
// Writes the result once the dialog has closed, so an empty optional means it is still open. The
// pointer is shared because the coroutine may resume after the test's own locals have gone.
QCoro::Task<> showPlainDialog(QWidget* context, std::shared_ptr<std::optional<QVariant>> result) {
    *result = co_await WidgetGeneralDialog::show(
        context, [](QWidget* parent) { return new QLabel(QStringLiteral("Содержимое"), parent); },
        QStringLiteral("plain"));
}

// The home screen in its window, as the application shows it, with the debug overlay installed
// over the dialogs and the debug screen's opener in place.
class DebugOverlaysTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        clock = std::make_shared<ToolsClockManual>();
        ServiceRegistry::instance().registerSingleton<ToolsClock>(clock);
        navigator = di<ToolsNavigator>();
        installHomeDialogs();
        // The opener and the overlay hook are in place before the root view is built, so the home
        // screen's first build already finds them.
        DebugOverlayHost::install(&ZorvanDebugOverlay::overlay);
        root = std::make_unique<RootView>();
        root->resize(1024, 768);
        navigator->setRoot(root.get());
        root->show();
        screen = root->screenHome();
    }
    void TearDown() override {
        navigator->clearBackStack();
        // Carries out pending deleteLater() calls now, while the root view they may belong to
        // still stands; no event loop runs here to do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        root.reset();
        HomeDialogs::reset();
        AppFixture::TearDown();
    }

    // Debug mode as start-up leaves it, then turned on by other means, and the screen rebuilt.
    void enableDebugMode() {
        auto debug = di<ServiceZorvanDebug>();
        debug->setStartupLock(false);
        debug->setDebugEnabled(true);
        // The tests redraw after each change of the flag and ask for icon() again, since the icon
        // comes and goes with the redraw.
        screen->redraw();
    }
    void longPress(QWidget* icon) {
        const auto hold =
            std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval());
        QTest::mousePress(icon, Qt::LeftButton, {}, QPoint(10, 10));
        // Advances by exactly the platform's press-and-hold interval while the button is down, so
        // the hold is reached without waiting.
        clock->advance(hold);
        QTest::mouseRelease(icon, Qt::LeftButton, {}, QPoint(10, 10));
    }
    QString topName() const { return navigator->top() ? navigator->top()->name() : QString(); }

    std::shared_ptr<ToolsClockManual> clock;
    std::shared_ptr<ToolsNavigator> navigator;
    std::unique_ptr<RootView> root;
    // Borrowed from root and not to be used once root is reset.
    ScreenHome* screen = nullptr;
};
} // namespace

TEST_F(DebugOverlaysTest, HomeScreenTurnsDebugModeOffWhenItStartsAndShowsTheIconOnlyWhileItIsOn) {
    EXPECT_FALSE(di<ToolsStorage>()->getBool(ServiceZorvanDebug::keyDebugEnabled, false));
    // getBool() above would also give false for a missing key, through its default; the log line
    // shows that false was really written.
    EXPECT_TRUE(logged("putBool[ServiceZorvanDebug.keyDebugEnabled][false]"));
    ASSERT_TRUE(screen->debugOverlay());
    EXPECT_EQ(screen->debugOverlay()->icon(), nullptr);

    enableDebugMode();
    QWidget* icon = screen->debugOverlay()->icon();
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isVisible());
    // Bottom right, over the order panel.
    const QPoint corner = icon->mapTo(root.get(), QPoint(icon->width(), icon->height()));
    // The point (width, height) lies just past the icon's last pixel, so the gap is counted from
    // the window's full 1024 by 768.
    EXPECT_EQ(corner, QPoint(1024 - DebugOverlay::edgeGap, 768 - DebugOverlay::edgeGap));

    di<ServiceZorvanDebug>()->setDebugEnabled(false);
    screen->redraw();
    EXPECT_EQ(screen->debugOverlay()->icon(), nullptr);
}

TEST_F(DebugOverlaysTest, TapShowsTheHomeScreensDataAndLongPressOpensTheDebugScreen) {
    enableDebugMode();
    QWidget* icon = screen->debugOverlay()->icon();
    ASSERT_NE(icon, nullptr);
    QTest::mouseClick(icon, Qt::LeftButton, {}, QPoint(10, 10));
    QCoreApplication::processEvents();
    ASSERT_EQ(topName(), "ScreenDebugData");
    auto* data = navigator->top()->findChild<ScreenDebugData*>();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->payload().title(), "ScreenHomeState");
    navigator->pop();

    longPress(screen->debugOverlay()->icon());
    QCoreApplication::processEvents();
    EXPECT_EQ(navigator->routeNames(), QStringList{"ScreenDebug"});
}

TEST_F(DebugOverlaysTest, IdleViewCarriesItsOwnOverlayWithAnEmptyPayload) {
    di<ServiceAppContext>()->setContext(AppContext::fromJson(
        JsonExact::parse(R"({"orderOpened": false, "greetingPromoImages": ["http://127.0.0.1:9/1.png"]})")));
    ASSERT_EQ(screen->mode(), ScreenHome::Mode::Idle);
    enableDebugMode();
    DebugOverlay* idle = nullptr;
    // The home screen has its own overlay in the main layout, so the idle view's is found as the
    // one that differs from it.
    for (DebugOverlay* overlay : root->findChildren<DebugOverlay*>())
        if (overlay != screen->debugOverlay())
            idle = overlay;
    ASSERT_TRUE(idle);
    EXPECT_TRUE(idle->isVisible());
    EXPECT_FALSE(screen->debugOverlay()->isVisible()) << "the main layout's overlay is hidden";
    ASSERT_NE(idle->icon(), nullptr);
    QTest::mouseClick(idle->icon(), Qt::LeftButton, {}, QPoint(10, 10));
    QCoreApplication::processEvents();
    auto* data = navigator->top() ? navigator->top()->findChild<ScreenDebugData*>() : nullptr;
    ASSERT_TRUE(data);
    EXPECT_EQ(data->payload().title(), "WidgetIdleState");
    EXPECT_TRUE(data->payload().isEmpty());
}

TEST_F(DebugOverlaysTest, DialogsLieUnderTheOverlayAndStillCloseOnTapsBesideThePanel) {
    enableDebugMode();
    auto result = std::make_shared<std::optional<QVariant>>();
    // The coroutine runs until it waits for the dialog, so the dialog is already on top when the
    // next line reads it.
    QCoro::Task<> opening = showPlainDialog(root.get(), result);
    auto* dialog = dynamic_cast<WidgetGeneralDialog*>(navigator->top());
    ASSERT_TRUE(dialog);
    auto* overlay = dynamic_cast<DebugOverlay*>(dialog->cover());
    ASSERT_TRUE(overlay);
    ASSERT_NE(overlay->icon(), nullptr);
    EXPECT_EQ(overlay->geometry(), dialog->rect());

    // A tap on the panel keeps the dialog, one beside it closes it with true.
    QTest::mouseClick(dialog->panel(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(*result);
    // childAt() picks the widget a pointer would meet at this spot. The overlay spans the whole
    // dialog, so the tap reaches the barrier if the overlay lets it through.
    QWidget* barrier = dialog->childAt(QPoint(3, 3));
    ASSERT_TRUE(barrier);
    QTest::mouseClick(barrier, Qt::LeftButton, {}, barrier->mapFrom(dialog, QPoint(3, 3)));
    ASSERT_TRUE(*result);
    EXPECT_EQ(**result, QVariant(true));
}

TEST_F(DebugOverlaysTest, OrderPanelsDebugButtonSlidesTheDebugScreenIn) {
    screen->onDoubleTap();
    WidgetOrder* order = screen->order();
    ASSERT_TRUE(order->debugButton()->isVisible());
    QTest::mouseClick(order->debugButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(navigator->routeNames(), QStringList{"ScreenDebug"});
    // Still to the right of its place directly after the click, then at 0 when the slide is over.
    EXPECT_GT(navigator->top()->x(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return navigator->top() && navigator->top()->x() == 0; }, 3000));
    EXPECT_FALSE(logged("Dialog [debugScreen] is not available"));
}

namespace {
class DebugStartUpTest : public AppFixture {
protected:
    void TearDown() override {
        HomeDialogs::reset();
        AppFixture::TearDown();
    }
};
} // namespace

TEST_F(DebugStartUpTest, StartUpEndsWithDebugModeOnUntilTheHomeScreenTurnsItOff) {
    auto config = std::make_shared<Config>();
    QCoro::waitFor(App::init(config));
    const auto debug = di<ServiceZorvanDebug>();
    EXPECT_FALSE(debug->startupLock());
    EXPECT_TRUE(debug->isDebugEnabled());
    EXPECT_TRUE(HomeDialogs::isInstalled(HomeDialogs::Kind::debugScreen));
    // Dialogs made now carry the overlay, with its icon.
    QWidget host;
    host.resize(800, 600);
    // Declared after its host, so the dialog is destroyed first even when an assertion leaves the
    // test early; the host would otherwise delete it as a child.
    std::unique_ptr<WidgetGeneralDialog> dialog(WidgetGeneralDialog::create(
        &host, [](QWidget* parent) { return new QLabel(QStringLiteral("Содержимое"), parent); },
        QStringLiteral("plain"), true));
    auto* overlay = dynamic_cast<DebugOverlay*>(dialog->cover());
    ASSERT_TRUE(overlay);
    EXPECT_NE(overlay->icon(), nullptr);
    dialog.reset();

    QCoro::waitFor(App::start(config, {}));
    ASSERT_TRUE(App::window() && App::window()->isVisible());
    EXPECT_FALSE(debug->isDebugEnabled());
}
