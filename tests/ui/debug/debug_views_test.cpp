/*
 * Drives the debug data page and the overlay icon that opens it as real widgets, and checks them
 * from the outside: labels found by object name, pixels of a grab, the exported file, the
 * navigator's routes. The viewer tests build the page directly, the overlay tests reach it by
 * tapping the icon, and the render test walks the whole way in several looks and sizes. Both need
 * the navigator's root set before a tap, since the page is then looked up under that root. A tap
 * or a search replaces the rows, so a label has to be looked up again after either.
 */
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/libs/zorvan_core/zorvan_setup.h"
#include "common/app_fixture.h"
#include "common/await_task.h"
#include "common/test_pixels.h"
#include "support/app/service_registry.h"
#include "support/tools/tools_clock.h"
#include "ui/debug/debug_overlay.h"
#include "ui/debug/screen_debug_data.h"
#include "ui/debug/widget_debug_data.h"
#include "ui/designed/widget_app_scaffold.h"
#include "ui/dialogs/tools_navigator.h"
#include "ui/feedback/tools_flushbar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
using Json = nlohmann::ordered_json;

// Three top-level keys give the three headings counted in the search test. Both features and items
// hold two entries, so a test has to tell the lists apart by name and not by count.
DebugPayload debugSamplePayload() {
    return DebugPayload(QStringLiteral("ScreenHomeState"), Json::parse(R"({
        "terminalId": "T-17",
        "config": {"currency": "RUB", "features": ["qr", "promo"]},
        "context": {"order": {"items": [{"name": "Борщ", "price": 350}, {"name": "Чай", "price": 90}]}}
    })"));
}

// The rows shown (replaced rows wait hidden for their deletion).
QList<QLabel*> rows(QWidget* root, const char* name) {
    QList<QLabel*> shown;
    // isVisibleTo asks whether the label would show if root were shown, so the answer does not
    // depend on root itself being on the screen.
    for (QLabel* label : root->findChildren<QLabel*>(QString::fromLatin1(name)))
        if (label->isVisibleTo(root))
            shown << label;
    return shown;
}

// Types the text key by key, Cyrillic included.
void typeInto(QWidget* field, const QString& text) {
    // The key code says nothing here. The letter travels in the event's text, which is what a line
    // edit inserts, so the layout of the keyboard does not matter.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Gives the first shown row that contains the text, with case counting, or null when there is
// none. The pointer is good only until the rows are next replaced.
QLabel* rowWithText(QWidget* root, const char* name, const QString& text) {
    for (QLabel* label : rows(root, name))
        if (label->text().contains(text))
            return label;
    return nullptr;
}

// How many pixels of the widget, as drawn on its screen, are close to the colour.
int debugPixelsNear(QWidget* screen, QWidget* widget, QColor color, int tolerance = 12) {
    // The whole screen is grabbed and then cut to the widget's rectangle, so a ground painted by a
    // parent is counted along with the widget's own pixels. The widget must lie somewhere below
    // screen, as mapTo requires.
    const QImage image = screen->grab().toImage();
    const QRect area(widget->mapTo(screen, QPoint(0, 0)), widget->size());
    return test::pixelsNear(image, area, color, tolerance);
}

// A colour at an opacity laid over black.
QColor onBlack(QColor color, double opacity) {
    // Black adds nothing, so each channel is simply scaled: a channel of 1.0 at opacity 0.3 comes
    // out as 0.3.
    return QColor::fromRgbF(color.redF() * opacity, color.greenF() * opacity, color.blueF() * opacity);
}

// Clicks 4 pixels in from the left edge at half height. The label must not be null, and it may be
// gone when this returns.
void tapLabel(QWidget* label) {
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(4, label->height() / 2));
    QCoreApplication::processEvents(); // the rows are swapped after the tap
}

// The 800 by 600 window is what the corner positions in the overlay tests are counted from.
class DebugViewsTest : public AppFixture {
protected:
    // The base set-up comes first, as the di lookups below need the services in place. With window
    // as root, an opened page becomes one of its descendants, where findChild can reach it.
    void SetUp() override {
        AppFixture::SetUp();
        window.resize(800, 600);
        di<ToolsNavigator>()->setRoot(&window);
        di<ToolsFlushbar>()->setRoot(&window);
    }

    // Being a member, the window outlives the overlays that tests hold as locals. Each overlay is
    // thus destroyed first and takes itself off the window, which then has nothing left to delete
    // twice.
    QWidget window;
};
} // namespace

TEST_F(DebugViewsTest, ListsStartClosedAndOpenAndCloseOnTap) {
    ScreenDebugData screen(debugSamplePayload());
    screen.resize(800, 600);
    screen.show();
    EXPECT_EQ(rowWithText(&screen, "debugValue", "features_1"), nullptr);

    // An array's row reads name, two spaces and the count in square brackets; an object's row has
    // braces instead, as in "order  { 1 }".
    QLabel* features = rowWithText(&screen, "debugList", "features  [ 2 ]");
    ASSERT_NE(features, nullptr);
    tapLabel(features);
    // Entries of an array are named after it and counted from 1, so the first of features is
    // features_1.
    ASSERT_NE(rowWithText(&screen, "debugValue", "features_1: qr"), nullptr);
    EXPECT_NE(rowWithText(&screen, "debugValue", "features_2: promo"), nullptr);
    // Another list stays closed.
    EXPECT_EQ(rowWithText(&screen, "debugList", "items  [ 2 ]"), nullptr);

    // Looked up afresh, because the first tap replaced the row that the features pointer stood
    // for.
    tapLabel(rowWithText(&screen, "debugList", "features  [ 2 ]"));
    EXPECT_EQ(rowWithText(&screen, "debugValue", "features_1"), nullptr);
}

TEST_F(DebugViewsTest, SearchTypedInAnyCaseFiltersTheTreeAndKeepsOpenLists) {
    ScreenDebugData screen(debugSamplePayload());
    screen.resize(800, 600);
    screen.show();
    // Opened before the search so that the end of the test can tell whether the open state
    // outlived the filtering.
    tapLabel(rowWithText(&screen, "debugList", "features  [ 2 ]"));

    // The search is kept in lower case by both the page and its view. "ru" then matches the value
    // RUB of currency.
    typeInto(screen.searchField(), QStringLiteral("RU"));
    EXPECT_EQ(screen.searchText(), "ru");
    EXPECT_EQ(screen.dataView()->searchText(), "ru");
    EXPECT_NE(rowWithText(&screen, "debugValue", "currency"), nullptr);
    // Even an open list drops out when nothing in it matches: "ru" is in none of features, qr and
    // promo.
    EXPECT_EQ(rowWithText(&screen, "debugList", "features"), nullptr);
    // Every heading stays; only values are filtered.
    EXPECT_EQ(rows(&screen, "debugHeading").size(), 3);

    // No tap follows, so features_2 can only show again if the list is still remembered as open.
    screen.searchField()->clear();
    QCoreApplication::processEvents();
    EXPECT_NE(rowWithText(&screen, "debugValue", "features_2: promo"), nullptr);
}

TEST_F(DebugViewsTest, NestedMatchMarksHeadingAndClosedListInRed) {
    ScreenDebugData screen(debugSamplePayload());
    screen.resize(800, 600);
    screen.show();
    // The lower-case word has to find "Чай", which lies under context, order and items, so case is
    // ignored for Cyrillic too. The lists stay closed, and only the marks on the rows above lead
    // to the match.
    typeInto(screen.searchField(), QStringLiteral("чай"));
    QCoreApplication::processEvents();

    QLabel* heading = rowWithText(&screen, "debugHeading", "context");
    QLabel* order = rowWithText(&screen, "debugList", "order  { 1 }");
    ASSERT_NE(heading, nullptr);
    ASSERT_NE(order, nullptr);
    const QColor faintRed = onBlack(WidgetDebugData::red, 0.3);
    // The heading: red text on a faint red ground.
    EXPECT_GT(debugPixelsNear(&screen, heading, faintRed), heading->width() * heading->height() / 2);
    // The wide tolerance of 60 takes in letter edges, which are blended with the ground behind
    // them.
    EXPECT_GT(debugPixelsNear(&screen, heading, WidgetDebugData::red, 60), 10);
    // The closed list around the match lies on the faint red ground too.
    EXPECT_GT(debugPixelsNear(&screen, order, faintRed), order->width() * order->height() / 2);

    // A heading with no match stays white on black.
    QLabel* other = rowWithText(&screen, "debugHeading", "terminalId");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(debugPixelsNear(&screen, other, faintRed), 0);
    EXPECT_GT(debugPixelsNear(&screen, other, Qt::white, 20), 10);
}

TEST_F(DebugViewsTest, MatchesInNamesAndValuesAreMarkedOnRed) {
    ScreenDebugData screen(debugSamplePayload());
    screen.resize(800, 600);
    screen.show();
    // The match here is in a name, config, whereas the second half of the test matches a value.
    typeInto(screen.searchField(), QStringLiteral("Conf"));
    QCoreApplication::processEvents();
    QLabel* heading = rowWithText(&screen, "debugHeading", "conf");
    ASSERT_NE(heading, nullptr);
    // A tolerance of 4 counts only red at full strength, so the faint ground used for nested
    // matches cannot meet this check.
    EXPECT_GT(debugPixelsNear(&screen, heading, WidgetDebugData::red, 4), 30);

    // Setting the text in one go must filter just as typing does, and it replaces the earlier
    // search.
    screen.searchField()->setText(QStringLiteral("rub"));
    QCoreApplication::processEvents();
    QLabel* value = rowWithText(&screen, "debugValue", "currency");
    ASSERT_NE(value, nullptr);
    EXPECT_GT(debugPixelsNear(&screen, value, WidgetDebugData::red, 4), 30);
    EXPECT_TRUE(value->textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST_F(DebugViewsTest, ExportWritesFilteredTextToDebugTxtAndSharesIt) {
    // A key that looks like a path must not steer the export.
    DebugPayload payload = debugSamplePayload();
    payload.put(QStringLiteral("../../escape"), QStringLiteral("/tmp/x"));
    ScreenDebugData screen(std::move(payload));
    QTemporaryDir dir;
    // The docs folder does not exist yet, so the export has to create it.
    screen.setExportDir(dir.path() + "/docs");
    QStringList shared;
    // Records each shared path instead of handing the file on, so the number of exports can be
    // counted.
    screen.setShare([&](const QString& file) { shared << file; });
    const QString expected = dir.path() + "/docs/debug.txt";

    struct Case {
        QString search;
        QString text;
    };
    // Only matching rows are written, under the title. For "PROMO" the list row keeps its full
    // count of 2 although features_1 is left out, and the name config is not written. A search
    // without a match gives an empty text, without even the title.
    const Case cases[] = {
        {QStringLiteral("PROMO"),
         QStringLiteral("\nScreenHomeState:\nfeatures  [ 2 ]:\n\nfeatures_2: promo")},
        // Each export replaces the one before.
        {QStringLiteral("t-17"), QStringLiteral("\nScreenHomeState:\nterminalId: T-17")},
        {QStringLiteral("nowhere"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        screen.searchField()->setText(c.search);
        QTest::mouseClick(screen.findChild<QWidget*>(QStringLiteral("debugExport")), Qt::LeftButton);
        // c is a reference into the array, so the pointer difference is its index: the third case
        // has index 2 and expects three shared files by then.
        ASSERT_EQ(shared.size(), &c - cases + 1);
        EXPECT_EQ(shared.last(), expected);
        QFile file(expected);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(file.readAll()), c.text);
    }
    // After three exports there is still one file, so the name does not vary with the search or
    // the payload.
    EXPECT_EQ(QDir(dir.path() + "/docs").entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"debug.txt"});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"docs"});
}

TEST_F(DebugViewsTest, FailedExportShowsAnErrorToastAndSharesNothing) {
    QTemporaryDir dir;
    // A folder cannot be made where a regular file stands, whatever rights the test runs with, so
    // the failure is certain on any machine.
    QFile blocker(dir.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ScreenDebugData screen(debugSamplePayload());
    screen.setExportDir(blocker.fileName()); // a file where the folder should be
    bool shared = false;
    screen.setShare([&](const QString&) { shared = true; });

    // Failure is reported in three ways: the false result, a toast and a log line. The share
    // callback must not run, as there is no file to hand over.
    EXPECT_FALSE(screen.exportAndShare());
    EXPECT_FALSE(shared);
    ASSERT_NE(di<ToolsFlushbar>()->current(), nullptr);
    EXPECT_TRUE(logged("Failed export debug data"));
}

TEST_F(DebugViewsTest, EmptyPayloadShowsOnlyTitleAndExportsNothing) {
    ScreenDebugData screen(DebugPayload(QStringLiteral("ScreenIdle")));
    QTemporaryDir dir;
    screen.setExportDir(dir.path());
    screen.setShare([](const QString&) {});
    screen.resize(400, 300);
    screen.show();
    EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("debugTitle"))->text(), "ScreenIdle");
    EXPECT_TRUE(rows(&screen, "debugHeading").isEmpty());
    // An export with nothing in it still counts as a success and leaves an empty file. QFileInfo
    // also gives size 0 for a missing file, so the result asserted here matters to the next check.
    ASSERT_TRUE(screen.exportAndShare());
    EXPECT_EQ(QFileInfo(dir.filePath("debug.txt")).size(), 0);
}

// ---- The overlay ----

class DebugOverlayTest : public DebugViewsTest {
protected:
    // Builds an overlay around a bare widget as a child of window. The caller owns it and must let
    // it go before the window does.
    std::unique_ptr<DebugOverlay> overlay(bool enabled, DebugOverlay::PayloadProvider onTap,
                                          std::function<void()> onLongTap = {}) {
        auto result =
            std::make_unique<DebugOverlay>(new QWidget, enabled, QColor(255, 255, 255, 31), Qt::white,
                                           std::move(onTap), std::move(onLongTap), &window);
        // The icon is placed from the overlay's own size, and no layout sets that, so it is given
        // by hand. A child added to a window needs its own show call as well.
        result->resize(window.size());
        window.show();
        result->show();
        return result;
    }
    // The counter is held by reference and must outlive the overlay, so tests declare it first.
    DebugOverlay::PayloadProvider payloadCounting(int& calls) {
        return [&calls]() -> std::optional<DebugPayload> {
            ++calls;
            return debugSamplePayload();
        };
    }
};

TEST_F(DebugOverlayTest, IconSitsInTheBottomRightCornerOnlyWhenEnabled) {
    int calls = 0;
    auto shown = overlay(true, payloadCounting(calls));
    ASSERT_NE(shown->icon(), nullptr);
    // A 40 pixel square with a 4 pixel margin: 800 - 4 - 40 = 756 across and 600 - 4 - 40 = 556
    // down.
    EXPECT_EQ(shown->icon()->geometry(), QRect(800 - 4 - 40, 600 - 4 - 40, 40, 40));
    window.resize(500, 400);
    shown->resize(500, 400);
    EXPECT_EQ(shown->icon()->geometry(), QRect(500 - 4 - 40, 400 - 4 - 40, 40, 40));

    // When disabled, the icon is not built at all rather than hidden, and the wrapped widget shows
    // as usual.
    auto hidden = overlay(false, payloadCounting(calls));
    EXPECT_EQ(hidden->icon(), nullptr);
    EXPECT_EQ(hidden->findChild<QWidget*>(QStringLiteral("debugOverlayIcon")), nullptr);
    EXPECT_TRUE(hidden->child()->isVisible());
}

TEST_F(DebugOverlayTest, TapOpensTheViewerWithTheScreensPayload) {
    int calls = 0;
    auto shown = overlay(true, payloadCounting(calls));
    QTest::mouseClick(shown->icon(), Qt::LeftButton);
    // The payload is asked for at the tap and just once, so the page shows the state of that
    // moment.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(di<ToolsNavigator>()->routeNames(), QStringList{"ScreenDebugData"});
    auto* screen = window.findChild<ScreenDebugData*>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->payload().title(), "ScreenHomeState");

    // The back arrow closes the page.
    QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("debugBack")), Qt::LeftButton);
    EXPECT_TRUE(di<ToolsNavigator>()->routeNames().isEmpty());
}

TEST_F(DebugOverlayTest, ScreenWithNothingToShowOpensNothing) {
    int calls = 0;
    // An empty optional means there is nothing to show. The provider is still asked, but no route
    // is pushed.
    auto shown = overlay(true, [&]() -> std::optional<DebugPayload> {
        ++calls;
        return std::nullopt;
    });
    QTest::mouseClick(shown->icon(), Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(di<ToolsNavigator>()->routeNames().isEmpty());
}

TEST_F(DebugOverlayTest, DragHidesTheIconUntilTheOverlayIsBuiltAgain) {
    // One move goes sideways and one upwards, so each direction has to count as a drag by itself.
    // From (20, 20) they end at (50, 20) and (20, -10), both outside the 40 pixel icon.
    const QPoint moves[] = {{30, 0}, {0, -30}};
    for (const QPoint move : moves) {
        int calls = 0;
        auto shown = overlay(true, payloadCounting(calls));
        QWidget* icon = shown->icon();
        ASSERT_NE(icon, nullptr);
        const QPoint start(20, 20);
        QTest::mousePress(icon, Qt::LeftButton, {}, start);
        QTest::mouseMove(icon, start + move);
        // The icon goes during the move, before any release, and the wrapped child must stay
        // visible.
        EXPECT_TRUE(shown->isHidden());
        EXPECT_EQ(shown->icon(), nullptr);
        QCoreApplication::processEvents();
        // processEvents alone does not carry out deleteLater, so the pending deletions are sent by
        // hand. Otherwise findChild could still come upon the old icon.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shown->findChild<QWidget*>(QStringLiteral("debugOverlayIcon")), nullptr);
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(shown->child()->isVisible());

        // The first overlay is still alive here, which shows that the hidden state belongs to one
        // overlay and is not shared.
        auto again = overlay(true, payloadCounting(calls));
        EXPECT_FALSE(again->isHidden());
        EXPECT_NE(again->icon(), nullptr);
    }
}

TEST_F(DebugOverlayTest, LongPressRunsItsOwnActionInsteadOfTheTap) {
    auto clock = std::make_shared<ToolsClockManual>();
    // Registered before the overlay is built, so that the press is timed by this clock and the
    // test need not wait in real time.
    ServiceRegistry::instance().registerSingleton<ToolsClock>(clock);
    int calls = 0;
    int longTaps = 0;
    auto shown = overlay(true, payloadCounting(calls), [&] { ++longTaps; });
    // Read from Qt's style hints, so the test follows the platform's interval instead of a fixed
    // number.
    const auto hold = std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval());

    QTest::mousePress(shown->icon(), Qt::LeftButton, {}, QPoint(20, 20));
    // One millisecond short of the interval nothing may happen. The next one fires the action
    // while the button is still down.
    clock->advance(hold - std::chrono::milliseconds(1));
    EXPECT_EQ(longTaps, 0);
    clock->advance(std::chrono::milliseconds(1));
    EXPECT_EQ(longTaps, 1);
    // The release that ends a long press must not count as a tap, so the payload provider stays
    // uncalled.
    QTest::mouseRelease(shown->icon(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(calls, 0);

    // A short press is a tap again.
    QTest::mousePress(shown->icon(), Qt::LeftButton, {}, QPoint(20, 20));
    clock->advance(hold / 2);
    QTest::mouseRelease(shown->icon(), Qt::LeftButton, {}, QPoint(20, 20));
    // Runs past the full interval after the release, to show that the short press left no timer
    // behind: longTaps stays at 1.
    clock->advance(hold);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(longTaps, 1);
}

// ---- Pictures ----

class DebugViewerRenderTest : public AppFixture {
protected:
    // The start is awaited because the test sets the design through a service right away.
    void SetUp() override {
        AppFixture::SetUp();
        test::await(ZorvanSetup::start());
    }
};

// Three presets in two sizes make six rounds, each with its own root. A round checks the icon over
// the ground, opens the page, goes down four levels of lists, searches and checks the result.
TEST_F(DebugViewerRenderTest, RendersOverTheScreenInEveryPresetAndSize) {
    QFile contextFile(QStringLiteral(GUEST_SCREEN_SOURCE_DIR "/assets/contexts/open_order.json"));
    ASSERT_TRUE(contextFile.open(QIODevice::ReadOnly));
    Json data;
    data["terminalId"] = "7d3f1c2a-5b8e-4f61-9a0d-2c4e6b8a1f30";
    data["config"] = Json::parse(R"({"currency": "RUB", "showPromo": true, "features": ["qr", "promo"]})");
    data["context"] = Json::parse(contextFile.readAll().toStdString());
    data["startPayloadData"] = nullptr;

    struct Preset {
        const char* name;
        QColor iconBackground;
        QColor iconColor;
        QColor ground;
    };
    // The name selects the design, while the colours are handed to the overlay directly. An alpha
    // of 31 out of 255 leaves the icon's ground about 12 percent opaque.
    const Preset presets[] = {
        {"basic", QColor(0, 0, 0, 31), Qt::black, QColor(0xF8, 0xF8, 0xF8)},
        {"classic", QColor(255, 255, 255, 31), Qt::white, Qt::black},
        {"modern", QColor(255, 255, 255, 31), Qt::white, QColor(0x20, 0x20, 0x20)},
    };
    const QSize sizes[] = {{1920, 1080}, {1080, 1080}};
    // Pictures are saved only when this variable is set; the checks run either way.
    const QString saveDir = QString::fromLocal8Bit(qgetenv("GUEST_SCREEN_RENDER_DIR"));
    if (!saveDir.isEmpty())
        QDir().mkpath(saveDir);

    for (const Preset& preset : presets) {
        for (const QSize size : sizes) {
            const QString shot =
                QStringLiteral("debug_viewer_%1_%2x%3").arg(preset.name).arg(size.width()).arg(size.height());
            SCOPED_TRACE(shot.toStdString());
            di<ServiceZorvanDesign>()->setDesignConfigType(QString::fromLatin1(preset.name));
            // The overlay has no parent and is also the navigator's root, so one grab holds the
            // screen, the icon and the opened page.
            auto root = std::make_unique<DebugOverlay>(
                new WidgetAppScaffold(new QWidget, preset.ground), true, preset.iconBackground,
                preset.iconColor, [&]() -> std::optional<DebugPayload> {
                    return DebugPayload(QStringLiteral("ScreenHomeState"), data);
                });
            di<ToolsNavigator>()->setRoot(root.get());
            root->resize(size);
            root->show();

            const QImage closed = root->grab().toImage();
            if (!saveDir.isEmpty())
                closed.save(QDir(saveDir).filePath(shot + "_icon.png"));
            // The icon shows in the corner, off the screen's ground.
            const QPoint centre(size.width() - 4 - 20, size.height() - 4 - 20);
            // At 1920 by 1080 the icon's centre is (1896, 1056), and the pixel 6 below it is
            // compared with one from the empty top left corner.
            EXPECT_NE(closed.pixelColor(centre + QPoint(0, 6)), closed.pixelColor(10, 10));

            QTest::mouseClick(root->icon(), Qt::LeftButton);
            auto* screen = root->findChild<ScreenDebugData*>();
            ASSERT_NE(screen, nullptr);
            // Let the page finish fading in.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->parentWidget()->graphicsEffect(); }, 3000));
            // The count is left out because it depends on the asset. The two spaces and the brace
            // keep orderItems from matching.
            QLabel* order = rowWithText(screen, "debugList", "order  {");
            ASSERT_NE(order, nullptr);
            // Each tap brings in the rows of the next level, so the lists can only be opened from
            // the outside in.
            tapLabel(order);
            tapLabel(rowWithText(screen, "debugList", "orderItems  ["));
            tapLabel(rowWithText(screen, "debugList", "orderItems_1  {"));
            tapLabel(rowWithText(screen, "debugList", "primary  {"));
            typeInto(screen->searchField(), QStringLiteral("Борщ"));
            QCoreApplication::processEvents();

            const QImage image = root->grab().toImage();
            if (!saveDir.isEmpty())
                image.save(QDir(saveDir).filePath(shot + ".png"));
            ASSERT_EQ(image.size(), size);
            // Black page, and the title in white at the right.
            EXPECT_EQ(image.pixelColor(size.width() / 2, size.height() - 10), QColor(Qt::black));
            auto* title = screen->findChild<QLabel*>(QStringLiteral("debugTitle"));
            EXPECT_GT(debugPixelsNear(root.get(), title, Qt::white, 20), 20);
            // Done while this root is still alive, so that the next round starts without routes
            // from a page that is about to be destroyed.
            di<ToolsNavigator>()->clearBackStack();
        }
    }
}
