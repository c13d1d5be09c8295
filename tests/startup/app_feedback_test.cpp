// What the staff see of the feedback tools once the display has started as the product starts:
// toasts in the start-up's colour, the log viewer's save dialog, pages and dialogs coming and
// going, the progress overlay's tone and the design overlay's panel.
#include "app/libs/zorvan_core/models/build_config.h"
#include "app/libs/zorvan_core/models/event_design_update.h"
#include "app/libs/zorvan_core/services/service_zorvan_build_config.h"
#include "common/app_fixture.h"
#include "common/await_task.h"
#include "common/painted_lines.h"
#include "common/save_dialog.h"
#include "common/test_images.h"
#include "common/test_pixels.h"
#include "common/text_paint_recorder.h"
#include "configs/config.h"
#include "fake_backend/fake_backend.h"
#include "startup/app.h"
#include "support/app/service_registry.h"
#include "support/tools/tools_event_bus.h"
#include "ui/debug/screen_logs.h"
#include "ui/designed/clamped_label.h"
#include "ui/dialogs/tools_navigator.h"
#include "ui/dialogs/widget_alert.h"
#include "ui/dialogs/widget_general_dialog.h"
#include "ui/feedback/tools_flushbar.h"
#include "ui/feedback/tools_progress_indicator.h"
#include "ui/figma/tools_figma.h"
#include "ui/figma/widget_debug_figma.h"
#include "ui/figma/widget_figma_panel.h"
#include "ui/figma/widget_figma_picture.h"
#include "ui/figma/widget_figma_switch.h"
#include "ui/figma/widget_tools_figma.h"
#include "views/debug/debug_button.h"
#include "views/debug/screen_debug.h"
#include "views/debug/zorvan_debug_overlay.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Turns the page's Task<QVariant> into a Task<> that fits the fixture's member. The task is taken
// by value, so the coroutine frame owns it while it waits, and the page's result is dropped.
QCoro::Task<> awaitDebugScreenClosed(QCoro::Task<QVariant> task) {
    co_await std::move(task);
}

// Drives a fully started display through its real window and navigator. Each test calls start()
// first, because the other helpers look services up with di and expect the connect dialog to be on
// top or beneath.
class AppStartedTest : public AppFixture {
protected:
    // Starts as the product starts, unpaired: the connect dialog asks for a pairing code first.
    QWidget* start(std::shared_ptr<Config> config = std::make_shared<Config>()) {
        // waitFor runs the event loop until the start-up coroutine has finished; the dialog may
        // still come later, hence the separate wait below.
        QCoro::waitFor(App::start(config, {}));
        QWidget* window = App::window();
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([] { return topName() == "connect"; }, 10000)) << "no connect dialog";
        return window;
    }
    // An empty navigator gives an empty name, so a comparison fails plainly instead of following a
    // null route.
    static QString topName() {
        NavigatorRoute* top = di<ToolsNavigator>()->top();
        return top ? top->name() : QString();
    }
    // Opens the debug screen as the order panel's debug button does.
    ScreenDebug* openDebugScreen(QWidget* window) {
        // The task is kept, not awaited: it ends when the page closes, so waiting here would block
        // the test. The lines below count on the page being pushed before the coroutine first
        // suspends.
        opening = awaitDebugScreenClosed(ZorvanDebugOverlay::openDebugScreen(window));
        NavigatorRoute* top = di<ToolsNavigator>()->top();
        // Null when nothing is open or when the top route holds no debug screen, so callers assert
        // the result before using it.
        return top ? top->findChild<ScreenDebug*>() : nullptr;
    }
    // The colour at the point once the screen stands still (two looks 50 ms apart agree).
    static QColor settledPixel(QWidget* window, QPoint spot) {
        // Compares neighbouring samples, so it takes at most 40 looks of 50 ms, about two seconds.
        // A fade so slow that the pixel keeps its colour for 50 ms would count as settled.
        QColor previous = window->grab().toImage().pixelColor(spot);
        for (int look = 0; look < 40; ++look) {
            // qWait handles events while it waits, which lets animations advance between the two
            // samples.
            QTest::qWait(50);
            const QColor now = window->grab().toImage().pixelColor(spot);
            if (now == previous)
                return now;
            previous = now;
        }
        // The pixel never came to rest; the last sample is returned and the caller's own colour
        // check has to catch it.
        return previous;
    }
    // Swaps the brand design of the running display. The design is nested as
    // general_config.config, then the update event is posted and events are processed once, so
    // that work queued by the event can run before the caller measures colours.
    static void useDesign(const nlohmann::ordered_json& design) {
        di<ServiceZorvanBuildConfig>()->setBuildConfig(
            BuildConfig::fromJson({{"general_config", {{"config", design}}}}));
        di<ToolsEventBus>()->post(EventDesignUpdate{});
        QCoreApplication::processEvents();
    }
    // A point of the connect dialog's panel that shows only the panel's colour: beside its content,
    // halfway down, or near its top.
    static QPoint besideConnectContent(bool nearTop = false) {
        // Works only while the connect dialog, or another general dialog, is the top route, so
        // call it before an alert or overlay is shown. EXPECT with an explicit return is used
        // because gtest's ASSERT macros need a void function.
        auto* dialog = dynamic_cast<WidgetGeneralDialog*>(di<ToolsNavigator>()->top());
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return {};
        QWidget* panel = dialog->panel();
        // Six pixels inside the left edge, mapped to window coordinates. For a panel 400 high the
        // point lies 200 below its top edge, or 12 with nearTop.
        return panel->mapTo(panel->window(), QPoint(6, nearTop ? 12 : panel->height() / 2));
    }

    // Holds the task of the debug page for as long as the test runs; another openDebugScreen call
    // replaces it.
    QCoro::Task<> opening;
};
} // namespace

// The staff save the log from the debug screen: the platform's save dialog proposes a file of this
// moment, the toast that says it is saved has the start-up's message colour and its line box, and
// the log page fades out when they go back.
TEST_F(AppStartedTest, LogsSavedFromTheDebugScreenAreAnnouncedInTheStartUpColour) {
    QWidget* window = start();
    ASSERT_NE(window, nullptr);
    ScreenDebug* debug = openDebugScreen(window);
    ASSERT_NE(debug, nullptr);
    QTest::mouseClick(debug->logsButton(), Qt::LeftButton);
    ScreenLogs* logs = nullptr;
    // The page is built while events run, so both its existence and its started state are polled;
    // the pointer is refreshed at each look.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            logs = window->findChild<ScreenLogs*>();
            return logs && logs->isStarted();
        },
        5000));
    QTemporaryDir target;
    QStringList saved;
    // Two rounds, since only a second export can show that the proposed name changes.
    for (int exportNumber = 0; exportNumber < 2; ++exportNumber) {
        SCOPED_TRACE(exportNumber);
        // The two clock readings bracket the click, so the number in the name must be taken while
        // the click is handled. With readings of 1000 and 1004, logs-1002.txt passes and
        // logs-1010.txt does not.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        QTest::mouseClick(logs->findChild<QWidget*>("logsSaveAll"), Qt::LeftButton);
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QFileDialog* dialog = test::awaitSaveDialog(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Please select an output file:");
        const QString name = test::proposedFileName(dialog);
        const auto match = QRegularExpression(QStringLiteral("^logs-(\\d+)\\.txt$")).match(name);
        ASSERT_TRUE(match.hasMatch()) << name.toStdString();
        EXPECT_GE(match.captured(1).toLongLong(), before);
        EXPECT_LE(match.captured(1).toLongLong(), after);
        EXPECT_FALSE(saved.contains(name)) << "a second export proposes the first one's file";
        EXPECT_EQ(test::saveAs(dialog, target.filePath(name)), "");
        saved << name;
        // Every item of the page, each followed by a line break (the viewer's own titles are empty).
        QString expected;
        for (const auto& item : logs->allItems())
            expected += item->rawText + '\n';
        QFile file(target.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        EXPECT_EQ(text, expected);
        // The comparison above would also hold for an empty list and an empty file; this known
        // entry proves that real log lines were written.
        EXPECT_TRUE(text.contains("открыт экран отладки"));
        QTest::qWait(2); // the next export belongs to another millisecond
    }

    QLabel* toast = di<ToolsFlushbar>()->current();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), "Saved");
    // The grab covers just the toast. More than half of its pixels must be close to the message
    // colour, the rest being left to text and edges: a 300 by 40 toast has 12000 pixels and needs
    // over 6000.
    const QImage shot = window->grab(toast->geometry()).toImage();
    EXPECT_GT(test::pixelsNear(shot, shot.rect(), QColor(0x8F, 0xC0, 0x56), 1),
              shot.width() * shot.height() / 2);
    const auto lines = test::paintedLines(test::TextPaintRecorder::record(toast), QRectF(toast->rect()));
    ASSERT_EQ(lines.size(), 1u);
    const QMargins padding = toast->contentsMargins();
    // The height left between the paddings is one line box of 1.5 times the font size: 16 px text
    // needs 24 px, give or take one.
    EXPECT_NEAR(toast->height() - padding.top() - padding.bottom(), 1.5 * lines[0].pixelSize, 1);
    EXPECT_NEAR(lines[0].box.center().y(), toast->height() / 2.0, 1.5);

    // QPointer turns null when the page is deleted, which is how the end of the fade is noticed
    // below without touching a dead object.
    QPointer<NavigatorRoute> page = di<ToolsNavigator>()->top();
    ASSERT_TRUE(page);
    ASSERT_EQ(page->name(), "ScreenLogs");
    QTest::mouseClick(logs->findChild<QWidget*>("logsBack"), Qt::LeftButton);
    // The navigator moves to the page beneath at once, while the old page still exists and is
    // still being drawn.
    EXPECT_EQ(topName(), "ScreenDebug");
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isVisible()) << "the page fades out";
    // The widget found at the window's centre must not be a child of the leaving page, so its
    // contents no longer take clicks during the fade.
    EXPECT_FALSE(page->isAncestorOf(window->childAt(window->rect().center())));
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page; }, 3000));
    // The clock starts after the click. A page removed without a fade would be gone well before
    // 200 ms.
    EXPECT_GE(since.elapsed(), 200);
}

// The overlay over every request takes the brand's "preloader_tone"; without one, the preset's veil.
TEST_F(AppStartedTest, ProgressOverlayTakesTheBrandsTone) {
    QWidget* window = start();
    ASSERT_NE(window, nullptr);
    const struct {
        const char* name;
        nlohmann::ordered_json design;
        // Expected overlay colour with its alpha, where 102 of 255 is 40 % and 204 is 80 %. In
        // "#801E5AA0" the first pair is the alpha, 0x80, or about half.
        QColor veil;
    } cases[] = {
        {"brand tone over classic",
         {{"preset", "classic"}, {"preloader_tone", "#1E5AA0"}},
         QColor(0x1E, 0x5A, 0xA0)},
        {"translucent brand tone",
         {{"preset", "basic"}, {"preloader_tone", "#801E5AA0"}},
         QColor(0x1E, 0x5A, 0xA0, 0x80)},
        {"basic", {{"preset", "basic"}}, QColor(0, 0, 0, 102)},
        {"classic", {{"preset", "classic"}}, QColor(0x30, 0x30, 0x30, 204)},
        {"modern", {{"preset", "modern"}}, QColor(0, 0, 0, 102)},
    };
    const auto indicator = di<ToolsProgressIndicator>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useDesign(c.design);
        // Found anew for each case, because a different preset may change the size or place of the
        // panel.
        const QPoint spot = besideConnectContent();
        // Taken before the overlay is shown, so the blended colour can be worked out from a ground
        // that no longer changes.
        const QColor ground = settledPixel(window, spot);
        const QString key = indicator->show(false);
        ASSERT_NE(indicator->route(), nullptr);
        // An opaque tone hides the ground completely. A black veil of alpha 102 leaves 153/255 of
        // it, so a white channel of 255 becomes 153.
        const QColor veiled = test::over(ground, c.veil);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return test::sameColor(window->grab().toImage().pixelColor(spot), veiled); }, 3000))
            << window->grab().toImage().pixelColor(spot).name().toStdString() << " instead of "
            << veiled.name().toStdString();
        // Waits until the overlay is really gone; otherwise the next case would sample its ground
        // through the old veil.
        test::await(indicator->hide(key));
        ASSERT_EQ(indicator->route(), nullptr);
    }
}

// Alerts over the started window: the barrier fades in, and a title too long for eight lines ends
// with an ellipsis.
TEST_F(AppStartedTest, AlertsFadeInAndCutALongTitle) {
    QWidget* window = start();
    ASSERT_NE(window, nullptr);
    useDesign({{"preset", "basic"}});
    // Near the top, because the alert's own panel would cover a point halfway down; the check
    // further below confirms that it stays clear.
    const QPoint spot = besideConnectContent(true);
    const QColor ground = settledPixel(window, spot);

    auto* alert = new WidgetAlert(QStringLiteral("Ошибка связи"));
    auto showing = alert->show(window, true);
    QElapsedTimer since;
    since.start();
    auto* dialog = dynamic_cast<WidgetGeneralDialog*>(di<ToolsNavigator>()->top());
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->content(), alert);
    // No events have been processed since show(), so this is the first frame of the fade and must
    // match the ground with zero tolerance.
    EXPECT_TRUE(test::sameColor(window->grab().toImage().pixelColor(spot), ground, 0)) << "no veil yet";
    ASSERT_FALSE(QRect(dialog->panel()->mapTo(window, QPoint()), dialog->panel()->size()).contains(spot));
    const QColor veiled = test::over(ground, QColor(0, 0, 0, 102));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return test::sameColor(window->grab().toImage().pixelColor(spot), veiled); }, 3000))
        << window->grab().toImage().pixelColor(spot).name().toStdString() << " instead of "
        << veiled.name().toStdString() << " over " << ground.name().toStdString();
    // Seeing the full veil too early would mean that the fade was skipped. A quarter of the time
    // is allowed for the last steps looking alike: a fade of 200 ms must take at least 150.
    EXPECT_GE(since.elapsed(), WidgetGeneralDialog::fadeInMs * 3 / 4);
    alert->pressMainButton();

    // Forty copies of a 33-character phrase, less the trailing blank, give 1319 characters, far
    // more than eight lines can hold.
    auto* longAlert =
        new WidgetAlert(QStringLiteral("Соединение с терминалом потеряно ").repeated(40).trimmed());
    auto showingLong = longAlert->show(window, true);
    QCoreApplication::processEvents();
    QWidget* title = longAlert->titleLabel();
    // The whole window is recorded, so the title's rectangle in window coordinates picks out its
    // lines from the other painted text.
    const QRectF area(title->mapTo(window, QPoint()), title->size());
    const auto lines = test::paintedLines(test::TextPaintRecorder::record(window), area);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_TRUE(lines.back().text.endsWith(QChar(0x2026))) << lines.back().text.toStdString();
    longAlert->pressMainButton();
}

// The design overlay on the started window: a new link takes the previous picture away at once,
// and the new picture's failure is shown in the panel with what its host answered.
TEST_F(AppStartedTest, DesignOverlayDropsThePictureOfTheLastLinkAndShowsTheFailure) {
    FakeBackend backend;
    ASSERT_NE(backend.start(), 0);
    auto config = std::make_shared<Config>();
    config->setValue("figma_token", QStringLiteral("figd_token-for-the-start-up-tests-0000000000000"));
    // The setting must be in place before start(), and sends the picture requests to the local
    // fake server.
    config->setValue("figma_api_url", backend.baseUrl());
    QWidget* window = start(config);
    ASSERT_NE(window, nullptr);
    // The started window is itself the overlay widget, so the picture and panel are reached
    // through it rather than through the debug page.
    auto* overlay = dynamic_cast<WidgetToolsFigma*>(window);
    ASSERT_NE(overlay, nullptr);
    ScreenDebug* debug = openDebugScreen(window);
    ASSERT_NE(debug, nullptr);
    auto* settings = dynamic_cast<WidgetDebugFigma*>(debug->figmaSettings());
    ASSERT_NE(settings, nullptr);
    QTest::mouseClick(settings->enabledSwitch(), Qt::LeftButton);
    ASSERT_TRUE(overlay->isOverlayOn());

    // Selecting everything first makes the paste replace the previous link; without it the second
    // link would be inserted into the first.
    const auto paste = [&](const QString& link) {
        QApplication::clipboard()->setText(link);
        settings->linkField()->selectAll();
        QTest::keyClick(settings->linkField(), Qt::Key_V, Qt::ControlModifier);
    };
    // Queues the answer that maps a node to its picture address, such as {"images": {"1:2": base
    // address + "/pictures/first.png"}}. The answer is held, which freezes the request in its
    // loading state until releaseHeld() is called. The picture itself is queued separately.
    const auto frame = [&](const char* fileKey, const char* nodeId, const QString& picture) {
        nlohmann::ordered_json answer;
        answer["images"][nodeId] = (backend.baseUrl() + picture).toStdString();
        FakeBackend::Answer api{200, QByteArray::fromStdString(answer.dump())};
        api.hold = true;
        backend.answerNext("GET", QStringLiteral("^/v1/images/%1$").arg(QLatin1String(fileKey)), api);
    };
    const auto tools = di<ToolsFigma>();

    frame("Frame1", "1:2", "/pictures/first.png");
    backend.answerNext("GET", "^/pictures/first.png$",
                       {200, test::solidPng(Qt::red, {200, 400}), "image/png"});
    paste(QStringLiteral("https://www.figma.com/design/Frame1/Guest?node-id=1-2"));
    // The request arrives some time after the paste, so releasing is retried until exactly one
    // held answer has been let go.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.releaseHeld() == 1; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tools->isLoading(); }, 5000));
    ASSERT_TRUE(overlay->picture()->isVisible());

    frame("Frame2", "3:4", "/pictures/second.png");
    backend.answerNext("GET", "^/pictures/second.png$",
                       {404, "<Error><Code>NoSuchKey</Code></Error>", "application/xml"});
    paste(QStringLiteral("https://www.figma.com/design/Frame2/Guest?node-id=3-4"));
    // Checked while the second answer is still held, so the picture must vanish because of the new
    // link and not because of the later failure.
    EXPECT_FALSE(overlay->picture()->isVisible()) << "the first link's picture stays while the second loads";
    EXPECT_TRUE(overlay->panel()->isSpinnerShown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.releaseHeld() == 1; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tools->isLoading(); }, 5000));
    EXPECT_FALSE(overlay->picture()->isVisible());
    ASSERT_TRUE(overlay->panel()->errorLabel()->isVisible());
    // The address lookup succeeds and only the picture download answers 404; the label shows the
    // body of that answer after "Error: ".
    EXPECT_EQ(overlay->panel()->errorLabel()->text(), "Error: <Error><Code>NoSuchKey</Code></Error>");
}
