// The log viewer over the real log cache and log file: what it lists, filters, marks, opens,
// copies, shares and saves, and how it looks on the guest's monitor.
#include "common/app_fixture.h"
#include "common/await_task.h"
#include "common/save_dialog.h"
#include "common/test_pixels.h"
#include "fake_backend/fake_backend.h"
#include "support/app/service_registry.h"
#include "support/libs/logger/file_source.h"
#include "support/libs/logger/limited_console_output.h"
#include "support/libs/logger/limited_file_output.h"
#include "support/libs/logger/logger.h"
#include "support/libs/rest/http_client_builder.h"
#include "support/tools/tools_clock.h"
#include "ui/debug/debug_payload.h"
#include "ui/debug/save_file_dialog_chooser.h"
#include "ui/debug/screen_logs.h"
#include "ui/debug/screen_logs_chips.h"
#include "ui/debug/screen_logs_list.h"
#include "ui/debug/widget_debug_data.h"
#include "ui/dialogs/tools_navigator.h"
#include "ui/feedback/tools_flushbar.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>

using ScreenLogsItems::ItemPtr;
using ScreenLogsItems::ItemRequest;
using ScreenLogsItems::ItemTitle;

namespace {
// The names are compared in lower case, so the "Request" chip shows up in the filter state as
// "request". The empty name is a chip of its own: once included, it matches every line, titles
// too.
const QStringList kFilters = {"Request", "ToolsStorage", ""};

// Builds one record in the logger's layout. The second is padded to two digits, so line("W", "x",
// 3) gives "2024-05-01 10:15:03.123456 [W] x". The message is appended after the arg() calls, so a
// percent sign in it is not taken for a placeholder. Keep the second below 60, as nothing here
// carries it into minutes.
QString line(const char* level, const QString& message, int second = 0) {
    return QStringLiteral("2024-05-01 10:15:%1.123456 [%2] ")
               .arg(second, 2, 10, QLatin1Char('0'))
               .arg(QLatin1String(level)) +
           message;
}

// Pixels of the area, as drawn on the screen, close to the colour.
int pixelsNear(const QImage& image, const QRect& area, const QColor& color, int tolerance = 40) {
    // The test:: qualifier matters: without it the call would find this wrapper again and recurse.
    return test::pixelsNear(image, area, color, tolerance);
}

// Types the text key by key, Cyrillic included.
void typeLogSearch(QWidget* field, const QString& text) {
    // The character travels in the event's text, so the key code can stay unknown. That lets
    // letters without a key code of their own reach the field.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Returns an empty string both when no toast is up and when the current one is not a label, so a
// comparison with an expected text fails instead of crashing.
QString toastText() {
    auto* toast = qobject_cast<QLabel*>(di<ToolsFlushbar>()->current());
    return toast ? toast->text() : QString();
}

// Holds a shown window, a temporary documents folder and the page under test. Tests fill the
// sources with cache() and logFile() first and call open() after, since the page is built there.
// The rects that the list returns are in viewport coordinates: tap() takes them as they are, while
// pixel checks pass them through onScreen().
class ScreenLogsTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The logger keeps writing to the pipeline's cache when a test puts another in its place.
        di<Logger>();
        pipelineCache = di<LimitedConsoleOutput>();
        window.resize(1024, 768);
        window.show();
        di<ToolsNavigator>()->setRoot(&window);
        di<ToolsFlushbar>()->setRoot(&window);
    }
    void TearDown() override {
        // The page goes first, while the services it was built on are still registered.
        screen.reset();
        // The provider set by logFile() captures this fixture but is stored statically. Left in
        // place, it would point to a destroyed object in the next test.
        LimitedFileOutput::setDocumentsDirProvider({});
        AppFixture::TearDown();
    }

    // The viewer reads exactly these records, oldest first.
    void cache(const QStringList& lines) {
        // Puts a fresh cache in the registry instead of adding to the old one, so lines logged
        // during set-up do not show up in the counts. Each text becomes one event with one entry,
        // so a text with line breaks remains a single record.
        auto output = std::make_shared<LimitedConsoleOutput>();
        for (const QString& text : lines)
            output->output(OutputEvent{{text}, LogEvent{}});
        ServiceRegistry::instance().registerSingleton<LimitedConsoleOutput>(output);
    }
    // Saving to the file is on and the file of earlier sessions holds these lines.
    void logFile(const QStringList& lines) {
        // The order counts: the provider first, so that the file is looked for in the temporary
        // folder, then the lines on disk, and only then the new output that works with that file.
        // Both sides take the name from kFileName.
        LimitedFileOutput::setDocumentsDirProvider([this] { return documents.path(); });
        FileSource(documents.filePath(LimitedFileOutput::kFileName)).setLines(lines);
        ServiceRegistry::instance().registerSingleton<LimitedFileOutput>(
            std::make_shared<LimitedFileOutput>());
    }
    // Whether the logging pipeline received a line with the text.
    bool inLog(const QString& text) const {
        // Reads the cache kept since SetUp(), not the registered one, because cache() may have
        // replaced that. The parts of an event are joined without a separator, so a text split
        // across them is still found.
        for (const OutputEvent& event : pipelineCache->getCash())
            if (event.lines.join(QString()).contains(text))
                return true;
        return false;
    }

    // Builds the page, shows it and waits until it has started. A second call replaces the page:
    // the new one is constructed before the old one is destroyed, and pointers to the old page or
    // its raw items become invalid. The fixture keeps ownership of the returned pointer.
    ScreenLogs* open(QSize size = {1024, 768}, QStringList filters = kFilters) {
        screen = std::make_unique<ScreenLogs>(std::move(filters), std::make_shared<SaveFileDialogChooser>(),
                                              &window);
        window.resize(size);
        screen->setGeometry(QRect(QPoint(), size));
        screen->show();
        // Starting happens later, from the event loop, so right after show() the page must still
        // report that it has not started. EXPECT is used because the ASSERT macros need a function
        // returning void.
        EXPECT_FALSE(screen->isStarted());
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->isStarted(); }, 2000));
        QCoreApplication::processEvents();
        return screen.get();
    }

    ScreenLogsList* list() const { return screen->list(); }
    // Gives the first match in display order, which is the newest one, or null when the record is
    // missing or hidden by the filters. Callers check for null before using it.
    ItemPtr shown(const QString& part) const {
        for (const ItemPtr& item : screen->displayItems())
            if (item->displayText.contains(part))
                return item;
        return nullptr;
    }
    QStringList displayed() const {
        QStringList texts;
        for (const ItemPtr& item : screen->displayItems())
            texts << item->displayText;
        return texts;
    }
    // A part of a row, in the screen's coordinates.
    QRect onScreen(const QRect& viewportRect) const {
        // screen->grab() has its origin at the page's corner, the list's rects at the viewport's.
        // With the viewport at (0, 120), a rect at (10, 5) has to be looked up at (10, 125) in the
        // picture.
        return viewportRect.translated(list()->viewport()->mapTo(screen.get(), QPoint()));
    }
    // Clicks go to the viewport, which is the widget of a scroll area that receives the mouse. The
    // row has to be in view, so tests call ensureVisible() first when it may have scrolled away.
    void tap(const QRect& viewportRect) {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, viewportRect.center());
        QCoreApplication::processEvents();
    }
    void tapChip(const QString& name) {
        QTest::mouseClick(screen->chips(), Qt::LeftButton, {}, screen->chips()->chipRect(name).center());
    }
    // Time now moves only through advance(), so the length of a press does not depend on the speed
    // of the machine. Tests also call this after open(), which works as long as the page asks the
    // registry for the clock when it needs it.
    std::shared_ptr<ToolsClockManual> manualClock() {
        auto clock = std::make_shared<ToolsClockManual>();
        ServiceRegistry::instance().registerSingleton<ToolsClock>(clock);
        return clock;
    }
    // The platform's own long press interval. If it is 800 ms, advancing by hold() makes a long
    // press, and hold() / 3, which is 266 ms, stays a tap.
    static std::chrono::milliseconds hold() {
        return std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    }

    // Declared before screen on purpose. Members are destroyed in reverse order, so the page is
    // gone before its parent window, which would otherwise delete it a second time.
    QWidget window;
    QTemporaryDir documents;
    std::shared_ptr<LimitedConsoleOutput> pipelineCache;
    std::unique_ptr<ScreenLogs> screen;
};
} // namespace

TEST_F(ScreenLogsTest, ListsTheCacheNewestFirstThenTheFileUnderTitles) {
    // The seconds rise with the position, so the expected list below has to come out reversed.
    cache({line("I", "ToolsStorage getString[a]", 1),
           line("I", "Request => [GET http://h/1] headers[{}] data[null]", 2),
           line("W", "[ServiceRabbit.onMessage] skip", 3)});
    logFile({line("I", "old one", 4), line("E", "old two", 5)});
    open();

    QStringList all;
    for (const ItemPtr& item : screen->allItems())
        all << item->displayText;
    // The closing count is 6: three cached records, the title of the old session and its two
    // lines. The closing title does not count itself. The file's lines are reversed as well, under
    // their own title.
    EXPECT_EQ(
        all,
        QStringList({"[ServiceRabbit.onMessage] skip", "Request => [GET http://h/1] headers[{}] data[null]",
                     "ToolsStorage getString[a]", "Old session logs\nLines count[2]\nMax Cash Size[500]",
                     "old two", "old one", "Logs End\nLines count[6]\nMax Cash Size[1000]"}));
    // Index 3 is the title between the two sources, so 2 is the last cached record and 4 the first
    // line from the file. The old session mark has to change exactly there.
    EXPECT_NE(dynamic_cast<const ItemTitle*>(screen->allItems()[3].get()), nullptr);
    EXPECT_FALSE(screen->allItems()[2]->isOldSession);
    EXPECT_TRUE(screen->allItems()[4]->isOldSession);
    // The request filter is on from the start.
    EXPECT_EQ(screen->filterState().includeFilters(), QStringList{"request"});
    // An included name hides the titles too, as neither of them contains the word.
    EXPECT_EQ(displayed(), QStringList{"Request => [GET http://h/1] headers[{}] data[null]"});
}

TEST_F(ScreenLogsTest, WithoutTheFileOnlyTheClosingTitleIsAdded) {
    cache({line("I", "a"), line("I", "b")});
    open();
    // Two records and the closing title. Without a file there is no old session title, and the
    // count in the closing one stays at 2.
    ASSERT_EQ(screen->allItems().size(), 3u);
    EXPECT_EQ(screen->allItems().back()->displayText, "Logs End\nLines count[2]\nMax Cash Size[1000]");
}

// No cache() here: the page reads what the real client logged through the pipeline, so a change in
// the format of the request log breaks this test rather than passing unnoticed.
TEST_F(ScreenLogsTest, RequestLinesOfTheRealRequestLogOpenIntoCodeHeadersAndBody) {
    FakeBackend backend;
    ASSERT_NE(backend.start(), 0);
    backend.answerNext("GET", "^/ok$", {200, R"({"items":[{"id":7}],"total":1})"});
    backend.answerNext("GET", "^/fail$", {404, R"({"detail":"gone"})"});
    auto client = HttpClientBuilder().instanceHttpClient({}, [](RequestOptions&) {});
    RequestOptions options;
    options.method = "GET";
    options.baseUrl = backend.baseUrl();
    options.path = "/ok";
    test::await(client->fetch(options));
    options.path = "/fail";
    // An error status is thrown to the caller, but its line must be in the log by then as well.
    EXPECT_THROW(test::await(client->fetch(options)), HttpException);

    open();
    const QString base = backend.baseUrl();
    // Finds a row by the start of its text, and gives null if it is missing or was not parsed as a
    // request. The raw pointers stay usable because the page keeps its items.
    const auto request = [&](const QString& prefix) -> const ItemRequest* {
        for (const ItemPtr& item : screen->displayItems())
            if (item->displayText.startsWith(prefix))
                return dynamic_cast<const ItemRequest*>(item.get());
        return nullptr;
    };
    const ItemRequest* sent = request("Request => [GET " + base + "/ok]");
    const ItemRequest* answered = request("Request <= [GET " + base + "/ok]");
    const ItemRequest* failed = request("Request <= [GET " + base + "/fail] ERROR 404");
    ASSERT_TRUE(sent && answered && failed);
    EXPECT_EQ(sent->url, "=> GET " + base + "/ok");
    // A request that is being sent has no status yet, so the code is empty rather than "0".
    EXPECT_FALSE(sent->code);
    EXPECT_EQ(answered->code, "200");
    EXPECT_FALSE(answered->hasError());
    // ordered_json keeps the order of keys and compares it too, so the body has to be shown in the
    // order the server sent it.
    EXPECT_EQ(answered->dataJson, nlohmann::ordered_json::parse(R"({"items":[{"id":7}],"total":1})"));
    EXPECT_EQ(failed->url, "<= GET " + base + "/fail");
    EXPECT_EQ(failed->code, "404");
    EXPECT_TRUE(failed->hasError());
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(failed->dataJson, (nlohmann::ordered_json{{"detail", "gone"}}));

    // Opened, the failure shows its parts as a tree, and the answer's url is blue, the failure's red.
    list()->ensureVisible(failed);
    tap(list()->bodyRect(failed));
    WidgetDebugData* tree = list()->details(failed);
    ASSERT_NE(tree, nullptr);
    QStringList headings;
    for (const DebugItem& item : tree->payload().getItems())
        headings << item.name;
    EXPECT_EQ(headings, QStringList({"Code", "Headers", "Body"}));
    EXPECT_TRUE(tree->isVisible());
    // The row has to grow with the tree, otherwise the tree would lie over the rows below.
    EXPECT_GE(list()->rowRect(failed).bottom(), tree->geometry().bottom());
    QCoreApplication::processEvents();
    const QImage image = screen->grab().toImage();
    EXPECT_GT(pixelsNear(image, onScreen(list()->bodyRect(failed)), ScreenLogsItems::red), 20);
    // Opening the failure may have pushed this row out of view, so it is scrolled back and a new
    // picture is taken.
    list()->ensureVisible(answered);
    const QImage again = screen->grab().toImage();
    EXPECT_GT(pixelsNear(again, onScreen(list()->bodyRect(answered)), ScreenLogsItems::blue), 20);
    // The tolerance is tighter here, so that blended edges of other colours are not counted as
    // red.
    EXPECT_EQ(pixelsNear(again, onScreen(list()->bodyRect(answered)), ScreenLogsItems::red, 20), 0);

    // A second tap closes it.
    tap(list()->bodyRect(failed));
    EXPECT_FALSE(failed->isSelected);
    // Delivers pending deferred deletions, so that a tree released through deleteLater() is gone
    // before the list is asked for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(list()->details(failed), nullptr);
}

TEST_F(ScreenLogsTest, TimesAreDrawnInTheLevelColour) {
    // All three records hold the word "Request", so the default filter leaves them in view
    // together and one picture serves every case.
    cache({line("W", "Request => [GET http://h/w] data[warning]"),
           line("E", "Request => [GET http://h/e] data[error]"),
           line("I", "Request => [GET http://h/i] data[info]")});
    open();
    const QImage image = screen->grab().toImage();
    const struct {
        const char* part;
        QColor color;
    } cases[] = {{"data[warning]", ScreenLogsItems::yellow},
                 {"data[error]", ScreenLogsItems::red},
                 {"data[info]", Qt::white}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        const ItemPtr item = shown(c.part);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->dateText, "10:15:00");
        const QRect date = onScreen(list()->dateRect(item.get()));
        EXPECT_GT(pixelsNear(image, date, c.color, 30), 15);
        for (const auto& other : cases) {
            if (other.color == c.color)
                continue;
            // The date must not show the colour of another level. Up to two stray pixels are let
            // through, where the row's own colour needs more than 15.
            EXPECT_LT(pixelsNear(image, date, other.color, 30), 3) << other.part;
        }
    }
}

TEST_F(ScreenLogsTest, ChipsFilterByTapAndLongPressAndShowTheirState) {
    cache({line("I", "Request => [GET http://h/a] headers[{}] data[ToolsStorage]"),
           line("I", "Request => [GET http://h/b] headers[{}] data[null]"),
           line("I", "ToolsStorage putBool[x][true]"), line("I", "[ServiceAuth.init] restored")});
    open();
    auto clock = manualClock();
    QWidget* chips = screen->chips();
    // Counts the green pixels of a chip. chipRect() is relative to the chips widget, so it is
    // moved by that widget's position to match the picture of the page.
    const auto chipImage = [&](const QString& name) {
        return pixelsNear(screen->grab().toImage(), screen->chips()->chipRect(name).translated(chips->pos()),
                          ScreenLogsItems::green, 20);
    };
    EXPECT_GT(chipImage("Request"), 100);

    // One press and the whole state expected after it. The steps share one page and build on each
    // other, so they cannot be reordered or removed on their own.
    struct Step {
        const char* name;
        bool longPress;
        int shownCount;
        QStringList included;
        QStringList excluded;
    };
    // Five items exist: four records and the closing title. Excluding ToolsStorage leaves one of
    // the two request lines. Turning Request off gives three: the other request, the ServiceAuth
    // line and the title. A second long press lifts the exclusion, so all five return. The empty
    // name matches all five, and excluding Request then takes away two.
    const Step steps[] = {
        // Included Request with excluded ToolsStorage hides the line holding both words. Without an
        // included name the closing title shows too.
        {"ToolsStorage", true, 1, {"request"}, {"toolsstorage"}},
        {"Request", false, 3, {}, {"toolsstorage"}},
        {"ToolsStorage", true, 5, {}, {}},
        {"", false, 5, {""}, {}},
        {"Request", true, 3, {""}, {"request"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.longPress ? "long press " : "tap ") + step.name);
        const QPoint centre = screen->chips()->chipRect(step.name).center();
        if (step.longPress) {
            QTest::mousePress(chips, Qt::LeftButton, {}, centre);
            // The clock moves between press and release, so the page measures a press exactly as
            // long as the threshold.
            clock->advance(hold());
            QTest::mouseRelease(chips, Qt::LeftButton, {}, centre);
        } else {
            QTest::mousePress(chips, Qt::LeftButton, {}, centre);
            clock->advance(hold() / 3);
            QTest::mouseRelease(chips, Qt::LeftButton, {}, centre);
        }
        EXPECT_EQ(screen->filterState().includeFilters(), step.included);
        EXPECT_EQ(screen->filterState().excludeFilters(), step.excluded);
        EXPECT_EQ(int(screen->displayItems().size()), step.shownCount) << displayed().join("|").toStdString();
    }
    // Red while excluded, outlined while neutral.
    const QImage image = screen->grab().toImage();
    const QRect request = screen->chips()->chipRect("Request").translated(chips->pos());
    const QRect storage = screen->chips()->chipRect("ToolsStorage").translated(chips->pos());
    // The last step left Request excluded and ToolsStorage neutral, so one picture covers both
    // looks.
    EXPECT_GT(pixelsNear(image, request, ScreenLogsItems::red, 20), 100);
    EXPECT_EQ(pixelsNear(image, storage, ScreenLogsItems::red, 20), 0);
    EXPECT_EQ(pixelsNear(image, storage, ScreenLogsItems::green, 20), 0);
    // A right click is a long press for a mouse.
    QTest::mouseClick(chips, Qt::RightButton, {}, storage.translated(-chips->pos()).center());
    // The new exclusion joins the one left by the last step. The click undid the shift of the
    // rect, because the mouse position is relative to the chips widget.
    EXPECT_EQ(screen->filterState().excludeFilters(), QStringList({"request", "toolsstorage"}));
}

TEST_F(ScreenLogsTest, SearchFiltersInAnyCaseAndMarksMatchesOnRed) {
    cache({line("I", "Request => [GET http://h/needle] data[1]"),
           line("I", "Request => [GET http://h/hay] data[2]"),
           line("I", "Request <= [GET http://h/other] code[200] headers[] data[NEEDLE in the body]")});
    open();
    const ItemPtr inUrl = shown("h/needle");
    ASSERT_TRUE(inUrl);
    // A baseline: before the search there is no red in the row, so the red found later comes from
    // the mark.
    EXPECT_EQ(pixelsNear(screen->grab().toImage(), onScreen(list()->bodyRect(inUrl.get())),
                         ScreenLogsItems::red, 20),
              0);

    QTest::keyClicks(screen->searchField(), "NeEdLe");
    EXPECT_EQ(screen->filterState().searchText(), "needle");
    // The search works together with the default Request filter, so the closing title is not among
    // the rows. One row matches in its url, the other in its body, written in capitals.
    EXPECT_EQ(displayed().size(), 2);
    const QImage image = screen->grab().toImage();
    // In the url the word is marked; in the other row it matched only the hidden body.
    EXPECT_GT(pixelsNear(image, onScreen(list()->bodyRect(inUrl.get())), ScreenLogsItems::red, 20), 40);
    const ItemPtr inBody = shown("h/other");
    ASSERT_TRUE(inBody);
    EXPECT_EQ(pixelsNear(image, onScreen(list()->bodyRect(inBody.get())), ScreenLogsItems::red, 20), 0);

    screen->searchField()->clear();
    // Clearing the field brings back the three requests. The title stays hidden by the filter,
    // which the search left alone.
    EXPECT_EQ(displayed().size(), 3);
}

TEST_F(ScreenLogsTest, ClosedRowsShowSixLinesAndTwoHundredCharactersOpenRowsMoreWithButtons) {
    QStringList tenLines;
    for (int i = 1; i <= 10; ++i)
        tenLines << QStringLiteral("line %1").arg(i);
    // A record spanning lines is listed whole; a long one is cut.
    const QString tall = line("I", "[ServiceRabbit.onMessage] " + tenLines.join('\n'));
    // With the 26 characters of the prefix the text is 3026 long, beyond both limits: closed it
    // keeps 174 of the x, open 1974.
    const QString wide = line("I", "[ServiceRabbit.onMessage] " + QString(3000, QLatin1Char('x')));
    cache({tall, wide});
    open();
    screen->onFilterTap("Request"); // the default filter off: every row
    const ItemPtr tallItem = shown("line 10");
    const ItemPtr wideItem = shown("xxxx");
    ASSERT_TRUE(tallItem && wideItem);
    const QString ellipsis(QChar(0x2026));

    EXPECT_EQ(list()->shownText(wideItem.get()), wideItem->displayText.left(200) + ellipsis);
    EXPECT_LE(list()->shownLineCount(wideItem.get()), 6);
    EXPECT_EQ(list()->shownLineCount(tallItem.get()), 6);
    const QString tallClosed = list()->shownText(tallItem.get());
    // Five whole lines come first and the sixth ends in the ellipsis. The comparison is with the
    // raw record, because a record with line breaks keeps its time and level in the shown text.
    EXPECT_TRUE(tallClosed.startsWith(tall.section('\n', 0, 4) + '\n')) << tallClosed.toStdString();
    EXPECT_TRUE(tallClosed.endsWith(ellipsis));
    // A closed row has no buttons, which the list reports as a null rect.
    EXPECT_TRUE(list()->copyButtonRect(tallItem.get()).isNull());

    // Opening the second row must not close the first: the line counts after the loop need both of
    // them open.
    for (const ItemPtr& item : {tallItem, wideItem}) {
        list()->ensureVisible(item.get());
        tap(list()->bodyRect(item.get()));
        ASSERT_TRUE(item->isSelected);
        // The buttons sit above the row's text, at its right.
        const QRect copy = list()->copyButtonRect(item.get());
        const QRect share = list()->shareButtonRect(item.get());
        EXPECT_FALSE(copy.isNull());
        EXPECT_LT(copy.right(), share.left());
        EXPECT_LT(share.bottom(), list()->bodyRect(item.get()).top());
        EXPECT_GE(share.right(), list()->bodyRect(item.get()).right() - 1);
    }
    EXPECT_EQ(list()->shownLineCount(tallItem.get()), 10);
    EXPECT_EQ(list()->shownText(tallItem.get()), tall);
    EXPECT_EQ(list()->shownText(wideItem.get()), wideItem->displayText.left(2000) + ellipsis);
    EXPECT_GT(list()->shownLineCount(wideItem.get()), 6);
}

TEST_F(ScreenLogsTest, CopyAndShareHandOnTheRawLine) {
    const QString raw = line("I", "Request => [GET http://h/copy] headers[{}] data[{\"a\":1}]");
    cache({raw});
    open();
    QStringList shared;
    // Replaces the sharing with a recorder. It refers to the local list, so it may run only while
    // this test body does.
    screen->setShare([&](const QString& text) { shared << text; });
    const ItemPtr item = shown("h/copy");
    ASSERT_TRUE(item);
    tap(list()->bodyRect(item.get()));
    ASSERT_TRUE(item->isSelected);

    // Emptied first, so that a text left from earlier cannot pass for the copied one.
    QApplication::clipboard()->clear();
    tap(list()->copyButtonRect(item.get()));
    // The raw line includes the time and the level, which the row's display text leaves out.
    EXPECT_EQ(QApplication::clipboard()->text(), raw);
    EXPECT_EQ(toastText(), "Скопировано");
    tap(list()->shareButtonRect(item.get()));
    EXPECT_EQ(shared, QStringList{raw});
    // The buttons do not close the row.
    EXPECT_TRUE(item->isSelected);

    // A long press copies too, and does not toggle the row.
    auto clock = manualClock();
    QApplication::clipboard()->clear();
    const QPoint at = list()->bodyRect(item.get()).center();
    QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, at);
    clock->advance(hold());
    // The release that ends a long press must not also count as a tap, or the row would close.
    QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(QApplication::clipboard()->text(), raw);
    EXPECT_TRUE(item->isSelected);
}

TEST_F(ScreenLogsTest, SaveAllAsksForANewFileEachTimeAndNeverReplacesOneUnasked) {
    // A line that looks like a path must not steer the file.
    cache({line("I", "Request => [GET http://h/a] data[1]"), line("I", "ToolsStorage ../../escape.txt"),
           line("W", "hidden by the filter")});
    logFile({line("I", "from the file")});
    const auto clock = manualClock();
    open();
    ASSERT_EQ(displayed().size(), 1);
    // Built from all items in list order, newest first, each followed by a line break. Only one
    // row passes the filter, so this also tells an export of everything from one of the visible
    // rows.
    QString expected;
    for (const ItemPtr& item : screen->allItems())
        expected += item->rawText + '\n';
    QTemporaryDir target;
    // A file that cannot be opened reads as an empty text, so the comparison fails with a clear
    // difference.
    const auto read = [&](const QString& name) {
        QFile file(target.filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    QWidget* saveAll = screen->findChild<QWidget*>("logsSaveAll");
    // The name is made from the clock's milliseconds: at 1500 it is "logs-1500.txt". The clock
    // stands still between advances, so the test can work out the name the dialog proposes.
    const auto nameNow = [&] { return QStringLiteral("logs-%1.txt").arg(clock->now().toMSecsSinceEpoch()); };

    QTest::mouseClick(saveAll, Qt::LeftButton);
    QFileDialog* dialog = test::awaitSaveDialog(&window);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Please select an output file:");
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    const QString first = nameNow();
    EXPECT_EQ(test::proposedFileName(dialog), first);
    // An empty result means the dialog had nothing to ask, as no file of that name existed.
    EXPECT_EQ(test::saveAs(dialog, target.filePath(first)), "");
    const QString text = read(first);
    EXPECT_EQ(text, expected);
    // All six items: three records, the file's title and line, the closing title.
    EXPECT_EQ(text.count('\n'), 6);
    EXPECT_TRUE(text.contains("hidden by the filter"));
    EXPECT_EQ(toastText(), "Saved");

    // A later export proposes a file of its own beside the first.
    clock->advance(std::chrono::milliseconds(1500));
    QTest::mouseClick(saveAll, Qt::LeftButton);
    dialog = test::awaitSaveDialog(&window);
    ASSERT_TRUE(dialog);
    const QString second = nameNow();
    ASSERT_NE(second, first);
    EXPECT_EQ(test::proposedFileName(dialog), second);
    test::saveAs(dialog, target.filePath(second));
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files, QDir::Name), (QStringList{first, second}));
    EXPECT_EQ(read(second), expected);

    // Pointed at the first file, the dialog asks before replacing it: declined, or cancelled, the
    // file stays as it is; agreed, it is replaced.
    {
        QFile changed(target.filePath(first));
        // Opening for writing empties the file, so the marker is its whole content. The block
        // closes the file, and so flushes it, before the dialog works with it.
        ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
        changed.write("kept\n");
    }
    // Declining comes first, while the file still holds the marker. The other way round, the
    // marker would be gone before it could be checked.
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replace" : "keep");
        QTest::mouseClick(saveAll, Qt::LeftButton);
        dialog = test::awaitSaveDialog(&window);
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(test::saveAs(dialog, target.filePath(first), replace).contains(first));
        if (!replace) {
            EXPECT_TRUE(dialog->isVisible()) << "still choosing";
            // After a declined replacement the dialog stays open. It is closed here, so that the
            // next round waits for a dialog of its own.
            dialog->reject();
        }
        EXPECT_EQ(read(first), replace ? expected : "kept\n");
    }
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(ScreenLogsTest, ClosingThePageWithItsSaveDialogOpenWritesNothing) {
    cache({line("I", "Request => [GET http://h/a] data[1]")});
    open();
    bool finished = false;
    // Starts with a value, so that an empty result at the end can only come from the task.
    std::optional<QString> written = QStringLiteral("not yet");
    // Everything is passed as a parameter because parameters are kept in the coroutine's frame.
    // Captures would live in the lambda, a temporary that is gone after this statement, while the
    // coroutine still waits for the dialog. The two references point to locals that have to
    // outlive the wait below.
    auto saving = [](QCoro::Task<std::optional<QString>> task, std::optional<QString>& into,
                     bool& done) -> QCoro::Task<> {
        into = co_await std::move(task);
        done = true;
    }(screen->saveAll(), written, finished);
    ASSERT_TRUE(test::awaitSaveDialog(&window));
    screen.reset();
    // The task has to finish although its page is gone; a caller waiting on it would otherwise
    // hang.
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 2000));
    EXPECT_FALSE(written);
}

TEST_F(ScreenLogsTest, FailedSaveShowsAnErrorToastAndALogLine) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // mkpath() makes a folder with the name of the target file, so opening it for writing fails.
    ASSERT_TRUE(QDir(dir.path()).mkpath("taken/logs-1.txt"));
    const struct {
        const char* name;
        QString path;
    } cases[] = {{"a file where the folder should be", dir.filePath("file/logs-1.txt")},
                 {"a missing folder", dir.filePath("missing/logs-1.txt")},
                 {"a folder in the file's place", dir.filePath("taken/logs-1.txt")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ScreenLogsExport::writeTo(c.path, QStringLiteral("line\n")));
        EXPECT_EQ(toastText(), "Не удалось сохранить logs-1.txt");
        // The toast names just the file, which is the same in all cases, while the log line has
        // the full path and tells them apart.
        EXPECT_TRUE(inLog("Failed export logs path[" + c.path + "]"));
    }
    // A failed save leaves the disk as it was: the missing folder is not created, and the folder
    // in the file's place is not removed.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
    EXPECT_TRUE(QFileInfo(dir.filePath("taken/logs-1.txt")).isDir());
}

TEST_F(ScreenLogsTest, BackArrowClosesThePageOpenedThroughTheNavigator) {
    cache({line("I", "Request => [GET http://h/a] data[1]")});
    // This page is handed to the navigator instead of being kept in the fixture's field, so the
    // close goes through the route and not through the fixture.
    auto* page = new ScreenLogs(kFilters, std::make_shared<SaveFileDialogChooser>());
    auto task = di<ToolsNavigator>()->push(&window, page);
    EXPECT_EQ(di<ToolsNavigator>()->routeNames(), QStringList{"ScreenLogs"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isStarted(); }, 2000));
    QTest::mouseClick(page->findChild<QWidget*>("logsBack"), Qt::LeftButton);
    // Checked without running the event loop, so the route must be gone by the time the click
    // returns.
    EXPECT_TRUE(di<ToolsNavigator>()->routeNames().isEmpty());
}

// ---- Pictures ----

TEST_F(ScreenLogsTest, ReadsWholeOnTheGuestMonitor) {
    QStringList lines;
    const QString api =
        QStringLiteral("https://terminals.example.com/api/v1/terminals/7d3f1c2a-5b8e-4f61-9a0d");
    // Twelve rounds of four records, plus two errors after them, make 50. The counter is also the
    // second of the time, so it has to stay below 60.
    for (int i = 0; i < 12; ++i) {
        lines << line("I",
                      "Request => [POST " + api +
                          "/tasks] headers[{Content-Type: application/json, "
                          "Authorization: <hidden>}] data[{\"method\":\"guest_screen_ping\","
                          "\"component\":\"guest-screen-app\",\"n\":" +
                          QString::number(i) + "}]",
                      i);
        lines << line("I", "ToolsStorage getString[ServiceTerminals.keyTerminalId]", i);
        lines << line("I",
                      "Request <= [POST " + api +
                          "/tasks] code[200] headers[content-type: application/json; "
                          "date: Wed, 01 May 2024 10:15:30 GMT] data[{\"id\":\"task-" +
                          QString::number(i) + "\",\"status\":1}]",
                      i);
        lines << line("W",
                      "[ServiceRabbit.onMessage] Сообщение пропущено: terminal[other] created_at[старое]", i);
    }
    // Logged near the end, so it comes near the top of the list. With the Request filter on it is
    // the first row, and can be tapped without scrolling.
    lines << line("E",
                  "Request <= [GET " + api + "/context] ERROR 404 headers[{Authorization: <hidden>}] [GET " +
                      api + "/context] code[404] data[{detail: Terminal is not registered, code: 17}]",
                  40);
    // The run of 300 letters has no place to break, which tests whether a long word stays inside
    // the row.
    lines << line("E",
                  "[ServiceTerminals.sendPing] Ошибка пинга  ERROR: HttpException [connectionError]: " +
                      QString(300, QLatin1Char('z')),
                  41);
    cache(lines);
    logFile({line("I", "[App.tryParsePayloadData] Args is empty skip")});

    // The pictures are written only when this variable names a folder. The checks run either way.
    const QString saveDir = QString::fromLocal8Bit(qgetenv("GUEST_SCREEN_RENDER_DIR"));
    if (!saveDir.isEmpty())
        QDir().mkpath(saveDir);
    for (const QSize size : {QSize(1920, 1080), QSize(1080, 1080)}) {
        const QString shot = QStringLiteral("screen_logs_%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(shot.toStdString());
        open(size);
        // Readable from a step back: the text is larger than the design's 14 pixels.
        EXPECT_GE(screen->style().text.pixelSize(), 19);
        const ItemPtr failure = shown("ERROR 404");
        ASSERT_TRUE(failure);
        tap(list()->bodyRect(failure.get()));
        // Opening the row can queue further layout work, and the second round handles what the
        // first one posted, so the picture shows the settled page.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        const QImage image = screen->grab().toImage();
        // Equal sizes mean that one layout unit is one pixel, which the pixel position used below
        // relies on.
        ASSERT_EQ(image.size(), size);
        if (!saveDir.isEmpty())
            image.save(QDir(saveDir).filePath(shot + ".png"));
        // Nothing is cut at the right: rows, buttons and chips stay inside.
        const int right = list()->viewport()->width();
        for (const ItemPtr& item : screen->displayItems()) {
            const QRect body = list()->bodyRect(item.get());
            // Rows outside the viewport are passed over, since they are not part of what the guest
            // sees.
            if (body.bottom() < 0 || body.top() > list()->viewport()->height())
                continue;
            EXPECT_LE(body.right(), right);
            // The time must end before the text begins, so the two columns do not overlap.
            EXPECT_LE(list()->dateRect(item.get()).width(), list()->bodyRect(item.get()).left());
        }
        EXPECT_LE(list()->shareButtonRect(failure.get()).right(), right);
        EXPECT_GE(list()->copyButtonRect(failure.get()).left(), 0);
        for (const QString& name : kFilters)
            EXPECT_LE(screen->chips()->chipRect(name).right(), screen->chips()->width());
        WidgetDebugData* tree = list()->details(failure.get());
        ASSERT_NE(tree, nullptr);
        EXPECT_LE(tree->geometry().right(), right);
        // Black page; the search field and the first row's time are in view.
        EXPECT_EQ(image.pixelColor(size.width() / 2, size.height() - 2), QColor(Qt::black));
        EXPECT_TRUE(screen->searchField()->isVisible());
        EXPECT_GT(screen->searchField()->width(), size.width() / 2);

        // Every row, the search marking a word.
        screen->onFilterTap("Request");
        typeLogSearch(screen->searchField(), "пропущено");
        QCoreApplication::processEvents();
        if (!saveDir.isEmpty())
            screen->grab().save(QDir(saveDir).filePath(shot + "_search.png"));
        screen->searchField()->clear();
        // The end of the list: the file of the earlier session under its title, and the closing title.
        list()->verticalScrollBar()->setValue(list()->verticalScrollBar()->maximum());
        // The closing title is last once neither a filter nor a search hides it, which is why the
        // field was cleared before scrolling.
        const ItemPtr end = screen->displayItems().back();
        EXPECT_TRUE(end->displayText.startsWith("Logs End"));
        EXPECT_LE(list()->rowRect(end.get()).bottom(), list()->viewport()->height());
        if (!saveDir.isEmpty())
            screen->grab().save(QDir(saveDir).filePath(shot + "_end.png"));
    }
}
