/*
 * Opens the debug screen over a plain window, through the overlay's own entry, and operates its
 * switches, inputs and buttons with simulated clicks and keys. The fixture packages a
 * configuration with the modern preset, swaps in its own navigator, log folder and close handler,
 * and counts design events. Tests then compare what the screen shows, what the debug service and
 * storage keep, and what is in force for design, requests and logs. Several of these are static or
 * held in the registry, so the order of steps in TearDown() matters. Configuration loads go to a
 * local HTTPS server.
 */
#include "views/debug/screen_debug.h"

#include "app/libs/zorvan_core/brand_fixture.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/libs/zorvan_core/https_test_server.h"
#include "app/libs/zorvan_core/models/event_design_update.h"
#include "app/libs/zorvan_core/services/service_zorvan_debug.h"
#include "app/models/auth_data.h"
#include "app/services/service_auth.h"
#include "app/services/service_display_scale.h"
#include "app/services/service_payloads.h"
#include "common/await_task.h"
#include "support/libs/logger/limited_file_output.h"
#include "support/libs/logger/log.h"
#include "support/libs/rest/slow_requests.h"
#include "support/tools/tools_event_bus.h"
#include "support/tools/tools_storage.h"
#include "ui/dialogs/tools_navigator.h"
#include "ui/feedback/tools_flushbar.h"
#include "ui/feedback/tools_progress_indicator.h"
#include "ui/figma/widget_debug_figma.h"
#include "views/debug/debug_back_button.h"
#include "views/debug/debug_button.h"
#include "views/debug/debug_choice_row.h"
#include "views/debug/debug_switch.h"
#include "views/debug/debug_text_input.h"
#include "views/debug/zorvan_debug_overlay.h"
#include "views/dialogs/home_dialogs.h"
#include "views/dialogs/install_home_dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHttpServerResponse>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using Json = nlohmann::ordered_json;

namespace {
const char* kDebugPayload = R"({"connection": {"terminal_id": "t-1", "component_name": "plugin"},
 "terminal_info": {"terminal": {"id": "a", "name": "Касса 1"}, "terminal_group": {"id": "g", "name": "Зал"},
 "restaurant": {"name": "Пельменная", "company_name": "ООО Тесто", "address": "Ленина, 1"}}})";

// Drops the QVariant the route ends with, so that the fixture can keep a plain Task<>. The inner
// task is moved into this coroutine and lives as long as it waits.
QCoro::Task<> discard(QCoro::Task<QVariant> task) {
    co_await std::move(task);
}
} // namespace

class ScreenDebugTest : public BrandFixture {
protected:
    void SetUp() override {
        BrandFixture::SetUp();
        // A packaged build configuration to return to; its design is the modern preset.
        writeAsset("assets/build_config.json",
                   Json{{"general_config", {{"config", {{"preset", "modern"}}}}}});
        // Loads the packaged configuration, so the asset has to be written before this point.
        test::await(di<ServiceZorvanBuildConfig>()->init());
        // Log files go to a temporary folder for the test; the provider set before is kept and put
        // back in TearDown().
        previousDocuments = LimitedFileOutput::setDocumentsDirProvider([this] { return logDir.path(); });
        navigator = std::make_shared<ToolsNavigator>();
        ServiceRegistry::instance().registerSingleton<ToolsNavigator>(navigator);
        window = std::make_unique<QWidget>();
        window->resize(1024, 768);
        di<ServiceDisplayScale>()->init(QSizeF(1024, 768), 1.0);
        navigator->setRoot(window.get());
        di<ToolsFlushbar>()->setRoot(window.get());
        di<ToolsProgressIndicator>()->build(window.get());
        window->show();
        installHomeDialogs();
        // Counts the requests instead of quitting the application under the test; TearDown() puts
        // quitting back.
        ScreenDebug::setCloseApplication([this] { ++closeRequests; });
        // The handler captures this, so the subscriber is kept and is unsubscribed first in
        // TearDown(), before closing screens can reach it.
        designUpdates = di<ToolsEventBus>()->subscribe<EventDesignUpdate>(
            [this](const EventDesignUpdate&) { ++designUpdateCount; });
    }

    void TearDown() override {
        designUpdates->unsubscribe();
        // Routes are closed and deleted while the window they lie in still stands, then the window
        // goes, and a second settle() takes what its removal left pending.
        navigator->clearBackStack();
        settle();
        window.reset();
        settle();
        HomeDialogs::reset();
        ScreenDebug::setCloseApplication([] { QCoreApplication::quit(); });
        // The slowdown is static state and would carry over into the tests that follow.
        SlowRequests::update(false, {}, {});
        LimitedFileOutput::setDocumentsDirProvider(previousDocuments);
        BrandFixture::TearDown();
    }

    // processEvents() called outside a running loop can leave deleteLater() objects alive, so
    // their deletion is asked for by event type before the remaining events run.
    static void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Opens the screen as the order panel's debug button does: sliding in over the window.
    ScreenDebug* open() {
        // The task is kept in the fixture because it goes on after open() returns, until the
        // screen closes. Each call replaces the one before, so an earlier screen should be closed
        // first.
        opening = discard(ZorvanDebugOverlay::openDebugScreen(window.get()));
        return shown();
    }
    // Null when no route is open or when another screen, such as the log viewer, lies on top.
    // visible() depends on it, so that helper is meant for use while the debug screen is the top
    // route.
    ScreenDebug* shown() const {
        NavigatorRoute* route = navigator->top();
        return route ? route->findChild<ScreenDebug*>() : nullptr;
    }
    QString topName() const { return navigator->top() ? navigator->top()->name() : QString(); }

    static void tap(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
    }
    // Types into an input as the staff would: focus, then keys.
    static void type(DebugTextInput* input, const QString& text) {
        input->editor()->setFocus();
        QTest::keyClicks(input->editor(), text);
    }
    // Empty both when there is no toast and when the current one is not a label, which lets tests
    // wait for the text to appear.
    QString toast() const {
        auto* label = qobject_cast<QLabel*>(di<ToolsFlushbar>()->current());
        return label ? label->text() : QString();
    }
    bool visible(QWidget* widget) const { return widget->isVisibleTo(shown()); }

    // A configuration server on loopback answering the document path.
    QString serve(const Json& body, int status = 200) {
        server = std::make_unique<HttpsTestServer>();
        // The server's certificate is made known to the client, as the HTTPS connection would be
        // refused without it.
        HttpClient::setAdditionalCaCertificates({server->certificate});
        const QByteArray bytes = QByteArray::fromStdString(body.dump());
        // The body is captured by value because the route outlives this call. <arg> takes one path
        // segment, here the 7a3c of the returned address.
        server->http.route("/api/v01/config-app/<arg>/", [bytes, status](const QString&) {
            return QHttpServerResponse("application/json", bytes,
                                       static_cast<QHttpServerResponse::StatusCode>(status));
        });
        return server->origin() + "/api/v01/config-app/7a3c/";
    }

    std::shared_ptr<ToolsNavigator> navigator;
    std::unique_ptr<QWidget> window;
    QCoro::Task<> opening;
    std::unique_ptr<HttpsTestServer> server;
    QTemporaryDir logDir;
    LimitedFileOutput::DocumentsDirProvider previousDocuments;
    std::shared_ptr<EventBusSubscriber<EventDesignUpdate>> designUpdates;
    int designUpdateCount = 0;
    int closeRequests = 0;
};

TEST_F(ScreenDebugTest, OpensSlidingInWithEverySectionSwitchAndInput) {
    ScreenDebug* screen = open();
    ASSERT_TRUE(screen);
    EXPECT_EQ(topName(), "ScreenDebug");
    EXPECT_GT(navigator->top()->x(), 0) << "the page slides in from the right";
    EXPECT_TRUE(logged("открыт экран отладки"));

    QStringList texts;
    for (const QLabel* label : screen->findChildren<QLabel*>())
        texts << label->text();
    const QStringList inOrder = {"Конфиг",
                                 "Current preset: modern",
                                 "Current theme: null",
                                 "Использовать стандартный конфиг",
                                 "Url",
                                 "Secret",
                                 "Figma",
                                 WidgetDebugFigma::linkLabel,
                                 "Замедление запросов",
                                 "Замедлять запросы",
                                 "url или его часть",
                                 "Миллисекунды (1сек = 1000мс)",
                                 "Разное",
                                 "Сохранять логи в файл"};
    // Each search starts where the last text was found, so the labels must stand in this order. A
    // missing text gives -1 and fails, while qMax() holds the position, so the rest are still
    // searched from the right place.
    qsizetype from = 0;
    for (const QString& text : inOrder) {
        const qsizetype at = texts.indexOf(text, from);
        EXPECT_GE(at, from) << text.toStdString() << " in " << texts.join(" | ").toStdString();
        from = qMax(from, at);
    }
    EXPECT_EQ(screen->logsButton()->text(), "Логи");
    EXPECT_EQ(screen->loadButton()->text(), "Загрузить конфиг");
    EXPECT_EQ(screen->builtInButton()->text(), "Использовать встроенный конфиг");
    EXPECT_EQ(screen->resetButton()->text(), "Сбросить");
    EXPECT_TRUE(screen->secretInput()->isMasked());
    EXPECT_FALSE(visible(screen->builtInButton())) << "the configuration is the packaged one";
}

TEST_F(ScreenDebugTest, InputsArePrefilledFromStorage) {
    auto storage = di<ToolsStorage>();
    storage->putString(ServiceZorvanDebug::keyDebugUrl, "https://config.example/api/");
    storage->putString(ServiceZorvanDebug::keyDebugSecret, "Api-Key kept");
    storage->putString(ServiceZorvanDebug::keySlowRequestsUrl, "tasks");
    storage->putString(ServiceZorvanDebug::keySlowRequestsMs, "1500");
    storage->putBool(ServiceZorvanDebug::keySlowRequests, true);
    storage->putBool(ServiceZorvanDebug::keyCachedLogsInFile, true);
    ScreenDebug* screen = open();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->urlInput()->text(), "https://config.example/api/");
    EXPECT_EQ(screen->secretInput()->text(), "Api-Key kept");
    EXPECT_EQ(screen->slowUrlInput()->text(), "tasks");
    EXPECT_EQ(screen->slowMsInput()->text(), "1500");
    EXPECT_TRUE(screen->slowRequestsSwitch()->isChecked());
    EXPECT_TRUE(screen->logFileSwitch()->isChecked());
    EXPECT_FALSE(logLines().join('\n').contains("Api-Key kept"));
}

TEST_F(ScreenDebugTest, PresetAndThemeChoicesForceTheDesignAndShowWhatIsInForce) {
    ScreenDebug* screen = open();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->presetRow()->selected(), 0);
    struct Case {
        DebugChoiceRow* row;
        int choice;
        const char* presetLabel;
        const char* themeLabel;
        bool dark;
    };
    // The rows run in order and each starts from what the last one left. Classic with no forced
    // theme is dark; forcing light then makes it light, and that choice survives the change to
    // basic, as dark survives the return to modern. The final row releases the theme, and modern
    // alone is light.
    const Case cases[] = {
        // "Default" with nothing forced changes nothing and stays highlighted.
        {screen->presetRow(), 0, "Current preset: modern", "Current theme: null", false},
        {screen->presetRow(), 2, "Current preset: classic", "Current theme: null", true},
        {screen->themeRow(), 1, "Current preset: classic", "Current theme: light", false},
        {screen->presetRow(), 1, "Current preset: basic", "Current theme: light", false},
        {screen->themeRow(), 2, "Current preset: basic", "Current theme: dark", true},
        {screen->presetRow(), 0, "Current preset: modern", "Current theme: dark", true},
        {screen->themeRow(), 0, "Current preset: modern", "Current theme: null", false},
    };
    int updates = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row->button(c.choice)->text().toStdString());
        tap(c.row->button(c.choice));
        EXPECT_EQ(c.row->selected(), c.choice);
        EXPECT_EQ(screen->presetLabel()->text(), c.presetLabel);
        EXPECT_EQ(screen->themeLabel()->text(), c.themeLabel);
        EXPECT_EQ(isDark(), c.dark);
        // Each tap posts exactly one design event, including the first, which changes nothing.
        EXPECT_EQ(designUpdateCount, ++updates);
    }
    EXPECT_FALSE(design()->preset());
    EXPECT_FALSE(design()->colorTheme());
}

TEST_F(ScreenDebugTest, StandardConfigurationSwitchHidesTheServerInputs) {
    ScreenDebug* screen = open();
    ASSERT_TRUE(screen);
    const QWidget* server[] = {screen->urlInput(), screen->secretInput(), screen->loadButton()};
    for (const QWidget* widget : server)
        EXPECT_TRUE(widget->isVisibleTo(screen));

    // Switching to the standard configuration puts the basic preset in force and leaves nothing to
    // load, so the address, the secret and both buttons are hidden. The second tap goes back to
    // the packaged modern preset.
    tap(screen->useDefaultConfigSwitch());
    EXPECT_TRUE(screen->useDefaultConfigSwitch()->isChecked());
    EXPECT_TRUE(di<ServiceZorvanDebug>()->isUseDefaultConfig());
    EXPECT_TRUE(design()->designConfig().isBasic());
    EXPECT_EQ(screen->presetLabel()->text(), "Current preset: basic");
    EXPECT_EQ(designUpdateCount, 1);
    for (const QWidget* widget : server)
        EXPECT_FALSE(widget->isVisibleTo(screen));
    EXPECT_FALSE(visible(screen->builtInButton()));

    tap(screen->useDefaultConfigSwitch());
    EXPECT_TRUE(design()->designConfig().isModern());
    for (const QWidget* widget : server)
        EXPECT_TRUE(widget->isVisibleTo(screen));
}

TEST_F(ScreenDebugTest, LoadingFromTheServerPutsTheDocumentInForceAndOffersTheWayBack) {
    ScreenDebug* screen = open();
    ASSERT_TRUE(screen);
    const QString address = serve({{"general_config", {{"config", {{"preset", "classic"}}}}}});
    // type() adds to the text already there, so the field is emptied first.
    screen->urlInput()->setText({});
    type(screen->urlInput(), address);
    type(screen->secretInput(), "Api-Key abcdEFGH.0123");
    tap(screen->loadButton());
    // The toast marks the end of the load in success and failure alike. Waiting for any text and
    // checking it afterwards avoids running out the whole 20 seconds when it is the wrong one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toast().isEmpty(); }, 20000));

    EXPECT_EQ(toast(), "Конфиг обновлен");
    EXPECT_TRUE(design()->designConfig().isClassic());
    EXPECT_EQ(screen->presetLabel()->text(), "Current preset: classic");
    EXPECT_TRUE(visible(screen->builtInButton()));
    EXPECT_EQ(di<ServiceZorvanDebug>()->getDebugUrl(), address);
    EXPECT_FALSE(logLines().join('\n').contains("abcdEFGH"));

    // The way back: the packaged document, the typed values gone, the application asked to close.
    tap(screen->builtInButton());
    QCoreApplication::processEvents();
    EXPECT_EQ(closeRequests, 1);
    EXPECT_TRUE(screen->urlInput()->text().isEmpty());
    EXPECT_TRUE(screen->secretInput()->text().isEmpty());
    EXPECT_FALSE(ServiceZorvanBuildConfig::isDevConfig);
    // The keys must be absent, not merely empty, so that a later opening finds nothing to fill in.
    EXPECT_FALSE(di<ToolsStorage>()->getStringNullable(ServiceZorvanDebug::keyDebugUrl));
    EXPECT_FALSE(di<ToolsStorage>()->getStringNullable(ServiceZorvanDebug::keyDebugSecret));
    EXPECT_TRUE(design()->designConfig().isModern());
}

TEST_F(ScreenDebugTest, FailedLoadIsLoggedAndToldByToastAndChangesNothing) {
    ScreenDebug* screen = open();
    ASSERT_TRUE(screen);
    const QString address = serve({{"detail", "down"}}, 503);
    type(screen->urlInput(), address);
    type(screen->secretInput(), "Api-Key wrong");
    tap(screen->loadButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toast().isEmpty(); }, 20000));

    EXPECT_EQ(toast(), "Не удалось обновить build config. Ошибка в логах");
    EXPECT_TRUE(logged("Failed update build config"));
    EXPECT_TRUE(design()->designConfig().isModern());
    EXPECT_FALSE(visible(screen->builtInButton()));
    // Zero events show that the design was not rebuilt at all, not just rebuilt to the same
    // preset.
    EXPECT_EQ(designUpdateCount, 0);
    EXPECT_EQ(closeRequests, 0);
    // The progress overlay has gone again.
    ASSERT_TRUE(QTest::qWaitFor([] { return !di<ToolsProgressIndicator>()->route(); }, 2000));
}

TEST_F(ScreenDebugTest, SlowRequestControlsStoreWhatIsTypedAndSlowOnlyWhenComplete) {
    ScreenDebug* screen = open();
    ASSERT_TRUE(screen);
    // Typed values have no effect until the switch is on as well; 0 means no slowdown.
    type(screen->slowUrlInput(), "terminals");
    type(screen->slowMsInput(), "1500");
    EXPECT_EQ(SlowRequests::slowRequestsMs, 0) << "the switch is off";
    tap(screen->slowRequestsSwitch());
    EXPECT_TRUE(screen->slowRequestsSwitch()->isChecked());
    EXPECT_EQ(SlowRequests::slowRequestsUrl, "terminals");
    EXPECT_EQ(SlowRequests::slowRequestsMs, 1500);
    EXPECT_EQ(di<ServiceZorvanDebug>()->getSlowRequestsMs(), "1500");

    // The key makes the field read 1500x. The slowdown then falls to 0 instead of keeping the 1500
    // that was in force, while the switch stays on.
    QTest::keyClicks(screen->slowMsInput()->editor(), "x");
    EXPECT_EQ(SlowRequests::slowRequestsMs, 0) << "1500x is no number";
    tap(screen->slowRequestsSwitch());
    EXPECT_FALSE(di<ServiceZorvanDebug>()->isSlowRequests());
}

TEST_F(ScreenDebugTest, LogFileSwitchTurnsTheFileOnAndOff) {
    ScreenDebug* screen = open();
    ASSERT_TRUE(screen);
    tap(screen->logFileSwitch());
    EXPECT_TRUE(screen->logFileSwitch()->isChecked());
    EXPECT_TRUE(di<ServiceZorvanDebug>()->isSavedLogsInFile());
    ASSERT_TRUE(ServiceRegistry::instance().isRegistered<LimitedFileOutput>());
    logI(QStringLiteral("a line for the file"));
    QFile file(logDir.filePath("app_logs.txt"));
    // The line may reach the disk a little later than the call, so the file is polled until it has
    // some content.
    ASSERT_TRUE(QTest::qWaitFor([&] { return file.exists() && file.size() > 0; }, 2000));

    tap(screen->logFileSwitch());
    EXPECT_FALSE(screen->logFileSwitch()->isChecked());
    EXPECT_FALSE(ServiceRegistry::instance().isRegistered<LimitedFileOutput>());
}

TEST_F(ScreenDebugTest, ResetForgetsThePairingClosesTheScreenAndOpensTheConnectDialog) {
    AuthData token;
    token.accessToken = "AT";
    token.refreshToken = "RT";
    // Token and connection data are both set, since the reset has to remove the two and the stored
    // copy of the payload as well.
    di<ServiceAuth>()->setAuthData(token);
    di<ServicePayloads>()->setData(RootPayload{30, PayloadData::fromJson(Json::parse(kDebugPayload))});
    ScreenDebug* screen = open();
    ASSERT_TRUE(screen);

    tap(screen->resetButton());
    // Runs the pending events, so that the screen's closing and the connect dialog's opening are
    // both done; the route list then holds the dialog alone.
    settle();
    EXPECT_FALSE(di<ServiceAuth>()->isContainsToken());
    EXPECT_FALSE(di<ServicePayloads>()->data());
    EXPECT_FALSE(di<ToolsStorage>()->getStringNullable("ServicePayloads.keyPayload"));
    EXPECT_EQ(navigator->routeNames(), QStringList{"connect"});
    EXPECT_TRUE(logged("Сбросить: токен и данные подключения удалены"));
}

TEST_F(ScreenDebugTest, BackButtonClosesTheScreenAndLogsOpensTheLogViewer) {
    ScreenDebug* screen = open();
    ASSERT_TRUE(screen);
    tap(screen->logsButton());
    EXPECT_EQ(navigator->routeNames(), (QStringList{"ScreenDebug", "ScreenLogs"}));
    // The debug screen stayed alive below the log viewer, so the pointer to it is good after the
    // pop.
    navigator->pop();
    settle();
    tap(screen->backButton());
    settle();
    EXPECT_TRUE(navigator->routeNames().isEmpty());
}

TEST_F(ScreenDebugTest, RendersItsColumnWholeAtEveryScreenSize) {
    const QString renderDir = qEnvironmentVariable("GUEST_SCREEN_RENDER_DIR");
    if (!renderDir.isEmpty())
        QDir().mkpath(renderDir);
    di<ToolsStorage>()->putString(ServiceZorvanDebug::keyDebugUrl,
                                  "https://config.example.org/api/v01/config-app/8e1d3c52-0000-4000-8000-"
                                  "000000000001/");
    ServiceZorvanBuildConfig::isDevConfig = true;
    const QSize sizes[] = {{1920, 1080}, {1080, 1080}};
    for (const QSize size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        window->resize(size);
        ScreenDebug* screen = open();
        ASSERT_TRUE(screen);
        // Measured and painted at rest: until x is 0 the page is still partly outside the window.
        ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->top()->x() == 0; }, 3000)) << "still sliding";
        settle();
        // The address wraps over as many lines as it takes: its end is in view.
        auto* address = static_cast<QPlainTextEdit*>(screen->urlInput()->editor());
        // A copy of the cursor is moved to the end, leaving the editor's own in place. Its
        // rectangle is in viewport coordinates, so with the scroll bar at 0 the whole address must
        // fit without scrolling.
        QTextCursor end = address->textCursor();
        end.movePosition(QTextCursor::End);
        EXPECT_LE(address->cursorRect(end).bottom(), address->viewport()->height());
        EXPECT_EQ(address->verticalScrollBar()->value(), 0);
        QWidget* page = screen->scrollArea()->widget();
        for (const QLabel* label : page->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(page) || label->text().isEmpty())
                continue;
            // A wrapping label is cut when it is too low for its width, a single line when it is
            // too narrow, so the first is compared by height and the second by width.
            const int needed =
                label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().width();
            const int available = label->wordWrap() ? label->height() : label->width();
            EXPECT_LE(needed, available) << label->text().toStdString() << " is cut";
        }
        // The column keeps its width and sits in the middle of the page.
        const QRect column = screen->logsButton()->geometry().translated(
            screen->logsButton()->parentWidget()->mapTo(page, QPoint()));
        EXPECT_EQ(column.width(), ScreenDebug::columnWidth);
        EXPECT_NEAR(column.center().x(), page->width() / 2, 12);
        EXPECT_TRUE(visible(screen->builtInButton()));
        if (!renderDir.isEmpty()) {
            const QString name =
                QStringLiteral("%1/screen_debug_%2x%3").arg(renderDir).arg(size.width()).arg(size.height());
            window->grab().save(name + ".png");
            // The whole page, taller than the window, on the screen's ground.
            QImage whole(page->size(), QImage::Format_RGB32);
            // DrawChildren alone leaves out the page's own background, so the ground is filled in
            // beforehand.
            whole.fill(QColor(0x21, 0x21, 0x21));
            page->render(&whole, QPoint(), QRegion(), QWidget::DrawChildren);
            whole.save(name + "_page.png");
        }
        // Closes this screen before the next size, so that open() finds the new one and not two.
        navigator->pop();
        settle();
    }
}
