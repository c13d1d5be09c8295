/*
 * Tests what the user sees as feedback: the progress overlay, alerts, general dialogs, toasts and
 * the navigator that stacks them. Two kinds of time are in play: delays and countdowns run on the
 * fixture's manual clock, while fades run in real time and are waited for with QTest::qWaitFor. A
 * dialog or page answers through a task that ends when it closes, so tests park that task with
 * keep() and look into a shared Pending for the outcome. QPointers show when a widget is really
 * deleted, often after settle() has run the deferred deletions.
 */
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/models/events.h"
#include "common/painted_lines.h"
#include "common/test_pixels.h"
#include "common/text_paint_recorder.h"
#include "support/app/app_support.h"
#include "support/app/service_registry.h"
#include "support/tools/asset_bundle.h"
#include "support/tools/tools_event_bus.h"
#include "ui/designed/clamped_label.h"
#include "ui/designed/widget_app_icon.h"
#include "ui/dialogs/tools_navigator.h"
#include "ui/dialogs/widget_alert.h"
#include "ui/dialogs/widget_general_dialog.h"
#include "ui/feedback/feedback_fixture.h"
#include "ui/feedback/tools_flushbar.h"
#include "ui/feedback/tools_progress_indicator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace std::chrono_literals;

namespace {
void pressEscape(QWidget* target) {
    // The event can live on the stack because sendEvent() delivers it before returning and does
    // not take it over. It goes straight to target, whatever has the focus.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// Awaits a task that completes later and keeps its outcome.
template <typename T> struct Pending { std::optional<T> result; };
// Runs at once up to the point where task suspends, so a test goes on while the dialog is open.
// The shared pointer is held by value, which keeps the outcome alive as long as the coroutine
// needs it. If task throws, the assignment is skipped and result stays empty.
template <typename T> QCoro::Task<> keep(QCoro::Task<T> task, std::shared_ptr<Pending<T>> into) {
    into->result = co_await std::move(task);
}
} // namespace

class ProgressOverlayTest : public FeedbackFixture {
protected:
    void SetUp() override {
        // Has to come first: it registers the indicator and creates the window that build() is
        // given.
        FeedbackFixture::SetUp();
        indicator = di<ToolsProgressIndicator>();
        indicator->build(window.get());
    }
    std::shared_ptr<ToolsProgressIndicator> indicator;
};

TEST_F(ProgressOverlayTest, OneOverlayForAllHoldersGoesAfterLastHideDelay) {
    const QString first = indicator->show(true, {});
    // Becomes null when the overlay is deleted, so the checks below tell deletion from mere
    // hiding.
    QPointer<QWidget> overlay = indicator->route();
    ASSERT_TRUE(overlay);
    const QString second = indicator->show(true, {});
    EXPECT_EQ(indicator->route(), overlay.data()) << "the second holder shares the overlay";

    // hide() takes effect after 100 ms on the manual clock, so its task is held here instead of
    // awaited.
    auto hideFirst = indicator->hide(first);
    clock->advance(100ms);
    EXPECT_EQ(indicator->entries().size(), 1u);
    EXPECT_TRUE(overlay) << "another holder still holds it";

    auto hideSecond = indicator->hide(second);
    // One millisecond short of the delay; together with the single millisecond advanced below this
    // pins it at exactly 100 ms.
    clock->advance(99ms);
    EXPECT_TRUE(overlay) << "the hide delay has not passed";
    // A show within the delay keeps the same overlay up.
    const QString third = indicator->show(false, {});
    // Completes the delay of the second holder. The third has joined by then, so the overlay is
    // not left without a holder.
    clock->advance(1ms);
    EXPECT_TRUE(overlay);
    auto hideThird = indicator->hide(third);
    clock->advance(100ms);
    // There is no settle() before this: the overlay has to be gone when advance() returns.
    EXPECT_FALSE(overlay);
    EXPECT_EQ(indicator->route(), nullptr);
}

TEST_F(ProgressOverlayTest, EscapeCancelsOnlyACancelableOldestHolder) {
    int cancelledYoung = 0;
    int cancelledOld = 0;
    // Shown first and not cancelable, so as the oldest holder it decides what Escape does.
    const QString stubborn = indicator->show(false, [&] { ++cancelledOld; });
    indicator->show(true, [&] { ++cancelledYoung; });

    pressEscape(indicator->route());
    // Long enough for a hide to complete, had the key started one; both entries must still be
    // there.
    clock->advance(100ms);
    EXPECT_EQ(cancelledYoung, 0) << "a younger cancelable holder is not the one asked";
    EXPECT_EQ(indicator->entries().size(), 2u);

    auto hide = indicator->hide(stubborn);
    clock->advance(100ms);
    // With the stubborn holder gone the younger one is the oldest, and the same key now reaches
    // its callback.
    pressEscape(indicator->route());
    EXPECT_EQ(cancelledYoung, 1);
    // The callback is expected at once, while the entry and the overlay are looked at after the
    // hide delay.
    clock->advance(100ms);
    EXPECT_TRUE(indicator->entries().empty());
    EXPECT_EQ(indicator->route(), nullptr);
    // Being hidden is not being cancelled: hide() must not call the holder's callback.
    EXPECT_EQ(cancelledOld, 0);
}

class AlertTest : public FeedbackFixture {};

TEST_F(AlertTest, PressesItselfOnTheTenthSecond) {
    int taps = 0;
    auto* alert = WidgetAlert::errorRetry(QStringLiteral("boom"), [&] { ++taps; });
    auto pending = std::make_shared<Pending<AlertResult>>();
    auto task = keep(alert->show(window.get(), false), pending);

    clock->advance(9s);
    // Nine of the ten seconds have passed, so one is left and the badge reads 0:01.
    EXPECT_EQ(alert->remainingSeconds(), 1);
    EXPECT_EQ(alert->badgeText(), "0:01");
    EXPECT_EQ(taps, 0);
    EXPECT_FALSE(pending->result);

    clock->advance(1s);
    EXPECT_EQ(taps, 1);
    ASSERT_TRUE(pending->result) << "the dialog closed";
    // A countdown that outlived its dialog would still have a timer waiting on the manual clock.
    EXPECT_EQ(clock->pendingCount(), 0) << "the countdown stopped";
    EXPECT_TRUE(logged("WidgetAlert: Создано окно ошибки. title["));
    EXPECT_TRUE(logged("debugMessage[boom]"));
}

TEST_F(AlertTest, ClosesWithoutActingWhenTheLinkIsOperational) {
    bool operational = false;
    int taps = 0;
    WidgetAlert::Options options;
    options.onButtonTap = [&] { ++taps; };
    options.autoTapButtonAfter = 10s;
    // Captured by reference, so the alert sees the current value whenever it asks.
    options.isOperational = [&] { return operational; };
    auto* alert = new WidgetAlert(QString(), options);
    auto pending = std::make_shared<Pending<AlertResult>>();
    auto task = keep(alert->show(window.get(), false), pending);

    // The event carries no state here; it just makes the alert ask isOperational again. The first
    // post therefore leaves it open and the second closes it.
    di<ToolsEventBus>()->post(EventAppContextChanged{});
    EXPECT_FALSE(pending->result) << "not operational yet";
    operational = true;
    di<ToolsEventBus>()->post(EventAppContextChanged{});
    ASSERT_TRUE(pending->result);
    EXPECT_EQ(*pending->result, AlertResult::closed) << "closed with no result";
    // Twice the ten seconds of the automatic press: closing must have stopped the countdown, or
    // taps would be 1.
    clock->advance(20s);
    EXPECT_EQ(taps, 0);
    EXPECT_TRUE(logged("title[null]"));
}

TEST_F(AlertTest, MainButtonClosesWithItsResultThenActs) {
    auto pending = std::make_shared<Pending<AlertResult>>();
    bool closedBeforeAction = false;
    WidgetAlert::Options options;
    options.secondaryButtonText = QStringLiteral("Cancel");
    // Notes whether the outcome had already arrived when the action ran, which is how the test
    // tells the order of the two.
    options.onButtonTap = [&] { closedBeforeAction = pending->result.has_value(); };
    auto* alert = new WidgetAlert(QStringLiteral("Title"), options);
    auto task = keep(alert->show(window.get()), pending);
    // Everything follows within this call: the dialog closes, keep() stores the result and the
    // action runs, with no clock or event loop between.
    alert->pressMainButton();
    ASSERT_TRUE(pending->result);
    EXPECT_EQ(*pending->result, AlertResult::pressed);
    EXPECT_TRUE(closedBeforeAction);
}

struct DialogInputCase {
    const char* name;
    bool isCancelable;
    enum { background, escape } input;
    bool closes;
    // Compared only when closes is set. A tap on the background answers true and Escape an empty
    // QVariant, so the two ways of closing can be told apart.
    QVariant result;
};

class DialogInputTest : public FeedbackFixture, public ::testing::WithParamInterface<DialogInputCase> {};

TEST_P(DialogInputTest, ClosesOnlyWhenCancelable) {
    const auto& c = GetParam();
    QPointer<WidgetGeneralDialog> dialog = WidgetGeneralDialog::create(
        window.get(), [](QWidget* parent) { return new QLabel(QStringLiteral("content"), parent); },
        QStringLiteral("test"), c.isCancelable);
    auto pending = std::make_shared<Pending<QVariant>>();
    auto task = keep(di<ToolsNavigator>()->pushRoute(dialog), pending);
    ASSERT_TRUE(dialog);
    // The close icon follows the same flag as the two inputs: a dialog that cannot be cancelled
    // offers none.
    EXPECT_EQ(dialog->closeIcon() != nullptr, c.isCancelable);
    // The point (2, 2) lies in the corner of the dialog, on the background and away from the
    // content.
    if (c.input == DialogInputCase::background)
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
    else
        pressEscape(dialog);
    EXPECT_EQ(pending->result.has_value(), c.closes);
    if (c.closes)
        EXPECT_EQ(*pending->result, c.result);
    else
        dialog->close(); // let the pending push finish
}

// Both inputs against both settings of isCancelable. The name becomes part of the test's name, so
// it must be unique and hold nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Inputs, DialogInputTest,
    ::testing::Values(DialogInputCase{"tapCancelable", true, DialogInputCase::background, true,
                                      QVariant(true)},
                      DialogInputCase{"escapeCancelable", true, DialogInputCase::escape, true, QVariant()},
                      DialogInputCase{"tapFixed", false, DialogInputCase::background, false, {}},
                      DialogInputCase{"escapeFixed", false, DialogInputCase::escape, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FeedbackFixture, ToastShowsAndGoesAfterItsDuration) {
    auto flushbar = di<ToolsFlushbar>();
    flushbar->showError(QStringLiteral("Нет связи"));
    QPointer<QWidget> toast = flushbar->current();
    ASSERT_TRUE(toast);
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->y(), 0);
    clock->advance(6s);
    // Run although the toast should still be up: one already closed and waiting for deletion would
    // vanish here and fail the next check.
    settle();
    EXPECT_TRUE(toast);
    // The seventh second ends the toast; settle() then lets a deferred deletion happen, so the
    // pointer can be checked.
    clock->advance(1s);
    settle();
    EXPECT_FALSE(toast);

    flushbar->showMessage(QStringLiteral("Скопировано"));
    toast = flushbar->current();
    QTest::mouseClick(toast, Qt::LeftButton);
    settle();
    EXPECT_FALSE(toast) << "a tap closes it";
}

TEST_F(FeedbackFixture, NavigatorStacksRoutesByScreenClassName) {
    auto navigator = di<ToolsNavigator>();
    auto first = std::make_shared<Pending<QVariant>>();
    auto second = std::make_shared<Pending<QVariant>>();
    auto t1 = keep(navigator->push(window.get(), new QLabel), first);
    auto t2 = keep(navigator->pushSliding(window.get(), new QWidget), second);
    // The names are the class names of the pushed widgets, with the top of the stack last.
    EXPECT_EQ(navigator->routeNames(), (QStringList{"QLabel", "QWidget"}));

    // Closes the sliding page alone: 42 reaches the task of the second push, while the first stays
    // pending.
    navigator->pop(window.get(), 42);
    ASSERT_TRUE(second->result);
    EXPECT_EQ(second->result->toInt(), 42);
    EXPECT_FALSE(first->result);

    // The remaining page is closed as well, which ends its task, so nobody is left waiting for a
    // page that is gone.
    navigator->clearBackStack(window.get());
    EXPECT_TRUE(first->result);
    EXPECT_FALSE(navigator->canPop());
    navigator->pop(window.get()); // nothing to close: nothing happens
    settle();
}

// The alert over a window in each preset; kept in CONTROLS_GALLERY_DIR when set, for a person to look at.
TEST_F(AlertTest, DrawsInEveryPreset) {
    AssetBundle::setRootDir(QStringLiteral(GUEST_SCREEN_SOURCE_DIR));
    const QString galleryDir = qEnvironmentVariable("CONTROLS_GALLERY_DIR");
    for (const char* preset : {"basic", "classic", "modern"}) {
        SCOPED_TRACE(preset);
        di<ServiceZorvanDesign>()->setDesignConfigType(QString::fromLatin1(preset));
        WidgetAlert::Options options;
        options.message = QStringLiteral("Не удалось подключиться к терминалу");
        options.secondaryButtonText = QStringLiteral("Отмена");
        options.autoTapButtonAfter = 10s;
        options.debugMessage = QStringLiteral("HTTP 503");
        options.isError = true;
        auto* alert = new WidgetAlert(QStringLiteral("Ошибка связи"), options);
        QPointer<WidgetGeneralDialog> dialog = alert->open(window.get(), true);
        // QWidget::show() is named in full, so the plain widget call is made whatever the dialog
        // class itself declares under that name.
        dialog->QWidget::show();
        dialog->panel()->setGraphicsEffect(nullptr); // skip the fade-in
        const QImage image = window->grab().toImage();
        // The centre must differ from the corner at (2, 2), which the panel does not reach; an
        // empty dialog would show the same colour at both.
        EXPECT_NE(image.pixel(image.width() / 2, image.height() / 2), image.pixel(2, 2))
            << "no panel in the middle";
        if (!galleryDir.isEmpty())
            image.save(QStringLiteral("%1/alert_%2.png").arg(galleryDir, preset));
        // Closed and deleted before the next preset, so its picture does not contain this dialog.
        dialog->close();
        settle();
    }
    AssetBundle::setRootDir({});
}

namespace {
// Wrapping drops the blank or newline at the break, so joined painted lines match the title only
// once both are stripped of blanks.
QString alertTitleWithoutBlanks(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}
} // namespace

// A title longer than eight lines is cut on its eighth with an ellipsis; shorter ones are whole.
TEST_F(AlertTest, ALongTitleEndsWithAnEllipsisOnItsEighthLine) {
    // Eight and twelve short lines stand on either side of the limit: exactly eight must stay
    // whole, while twelve are cut. The repeated sentence reaches the limit by wrapping instead of
    // by newlines.
    const struct {
        const char* name;
        QString title;
        size_t lines;
        bool cut;
    } cases[] = {
        {"short", QStringLiteral("Ошибка связи"), 1, false},
        {"long", QStringLiteral("Соединение с терминалом потеряно ").repeated(40).trimmed(), 8, true},
        {"twelve lines", QStringList(12, QStringLiteral("строка")).join('\n'), 8, true},
        {"eight lines", QStringList(8, QStringLiteral("строка")).join('\n'), 8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* alert = new WidgetAlert(c.title);
        QPointer<WidgetGeneralDialog> dialog = alert->open(window.get(), true);
        dialog->QWidget::show();
        settle();
        QWidget* title = alert->titleLabel();
        ASSERT_NE(title, nullptr);
        // The recorder takes in the whole window, so the title's rectangle is mapped to window
        // coordinates to pick out its lines.
        const QRectF area(title->mapTo(window.get(), QPoint()), title->size());
        const auto lines = test::paintedLines(test::TextPaintRecorder::record(window.get()), area);
        ASSERT_EQ(lines.size(), c.lines);
        // Checks both ways: a cut title must end with the ellipsis, and a whole one must not.
        EXPECT_EQ(lines.back().text.endsWith(QChar(0x2026)), c.cut) << lines.back().text.toStdString();
        QString painted;
        for (const auto& line : lines)
            painted += line.text;
        painted.remove(QChar(0x2026));
        // The title is painted in capitals, hence toUpper(), and a cut one paints just its
        // beginning, hence startsWith(). The short title is compared as ОШИБКАСВЯЗИ.
        EXPECT_TRUE(alertTitleWithoutBlanks(c.title).toUpper().startsWith(alertTitleWithoutBlanks(painted)))
            << painted.toStdString();
        // The panel keeps no room for lines it does not paint.
        EXPECT_LT(title->height(), (c.lines + 1) * QFontMetrics(title->font()).lineSpacing());
        dialog->close();
        settle();
    }
}

// White lines, each in a box one and a half times the font's size, with 16 units around them, on
// the support library's colours for messages and errors, which the start-up may change.
TEST_F(FeedbackFixture, ToastsPaintTheirLinesOneAndAHalfTheirSizeApartOnTheirColour) {
    // Repeated until it cannot fit on one line, for the cases that must wrap.
    const QString longText = QStringLiteral("Не удалось обновить build config. Ошибка в логах. ").repeated(5);
    const auto flushbar = di<ToolsFlushbar>();
    const struct {
        const char* name;
        // Kept as a function so that it runs in its turn. The last case changes the message colour
        // when called, so the plain message case has to come before it.
        std::function<void()> show;
        QColor ground;
        bool wraps;
    } cases[] = {
        {"message", [&] { flushbar->showMessage(QStringLiteral("Скопировано")); }, QColor(0x3C, 0xB6, 0x70),
         false},
        {"error", [&] { flushbar->showError(longText); }, QColor(0xE7, 0x4C, 0x3C), true},
        {"message in a colour of the start-up",
         [&] {
             AppSupport::color_flushbar_message = QColor(0x8F, 0xC0, 0x56);
             flushbar->showMessage(longText);
         },
         QColor(0x8F, 0xC0, 0x56), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        QLabel* toast = flushbar->current();
        ASSERT_NE(toast, nullptr);
        EXPECT_EQ(toast->y(), 0);
        // Centred across the window, using the same whole-number division as the check.
        EXPECT_EQ(toast->x(), (window->width() - toast->width()) / 2);
        const auto lines = test::paintedLines(test::TextPaintRecorder::record(toast), QRectF(toast->rect()));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.size() > 1, c.wraps);
        // With 16 pixel text a line box is 24 high. The first centre is at 16 + 12 = 28, the
        // second at 52, the third at 76.
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(lines[i].pixelSize, 16);
            // Each glyph run stands in the middle of its line box.
            EXPECT_NEAR(lines[i].box.center().y(), 16 + 24 * i + 12, 1.5);
        }
        // Three lines, for example, give 16 + 72 + 16 = 104.
        EXPECT_NEAR(toast->height(), 16 + 24 * lines.size() + 16, 1);
        const QImage image = toast->grab().toImage();
        // The ground must fill more than half of the toast, while for the white text a single
        // pixel is enough, as glyphs are thin and their edges are blended.
        EXPECT_GT(test::pixelsNear(image, image.rect(), c.ground, 1), image.width() * image.height() / 2);
        EXPECT_GT(test::pixelsNear(image, image.rect(), Qt::white, 1), 0);
    }
}

// The barrier comes in with the panel: the window shows unchanged when the dialog opens and lies
// under the preset's veil once the dialog has faded in.
TEST_F(FeedbackFixture, DialogBarrierFadesIn) {
    const struct {
        const char* preset;
        // Alpha 102 is 40 % of 255 and 204 is 80 %.
        QColor veil;
    } cases[] = {{"basic", QColor(0, 0, 0, 102)},
                 {"classic", QColor(0x30, 0x30, 0x30, 204)},
                 {"modern", QColor(0, 0, 0, 102)}};
    const QPoint beside(4, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        di<ServiceZorvanDesign>()->setDesignConfigType(QString::fromLatin1(c.preset));
        // Read anew after each change of preset and before the dialog opens, so it is the bare
        // window that the veil is compared with.
        const QColor ground = window->grab().toImage().pixelColor(beside);
        QPointer<WidgetGeneralDialog> dialog = WidgetGeneralDialog::create(
            window.get(), [](QWidget* parent) { return new QLabel(QStringLiteral("content"), parent); },
            QStringLiteral("test"), true);
        auto pending = std::make_shared<Pending<QVariant>>();
        auto task = keep(di<ToolsNavigator>()->pushRoute(dialog), pending);
        // Started after the push, so the time measured can fall a little short of the fade.
        QElapsedTimer since;
        since.start();
        EXPECT_TRUE(test::sameColor(window->grab().toImage().pixelColor(beside), ground, 0));
        const QColor veiled = test::over(ground, c.veil);
        // The fade runs in real time, not on the manual clock, so the event loop has to turn until
        // the colour is reached.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return test::sameColor(window->grab().toImage().pixelColor(beside), veiled); }, 2000));
        // A barrier that appeared at once would fail here. Three quarters allow for the late start
        // of the timer and for a colour accepted just before the fade ends.
        EXPECT_GE(since.elapsed(), WidgetGeneralDialog::fadeInMs * 3 / 4);
        dialog->close();
        settle();
    }
}

// A closed page answers at once and leaves over the page transition, letting taps through to what
// lies below meanwhile.
TEST_F(FeedbackFixture, AClosedPageFadesOut) {
    // Created before the page, so the page is stacked above it; the window owns it.
    auto* below = new QPushButton(QStringLiteral("below"), window.get());
    below->setGeometry(0, 0, 300, 200);
    below->show();
    auto* page = new QWidget;
    // A plain child widget does not paint its background by itself; without this the red palette
    // would not show.
    page->setAutoFillBackground(true);
    QPalette red = page->palette();
    red.setColor(QPalette::Window, Qt::red);
    page->setPalette(red);
    const auto navigator = di<ToolsNavigator>();
    auto pending = std::make_shared<Pending<QVariant>>();
    auto task = keep(navigator->push(window.get(), page), pending);
    // Lets the test see when the route is deleted, which is later than the moment it answers.
    QPointer<NavigatorRoute> route = navigator->top();
    ASSERT_TRUE(route);
    const QPoint spot(150, 100);
    const auto pixel = [&] { return window->grab().toImage().pixelColor(spot); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::sameColor(pixel(), Qt::red, 0); }, 2000)) << "faded in";

    // The answer and the list of routes change within this call, while the route's widget lives on
    // for the fade.
    navigator->pop(window.get(), 7);
    ASSERT_TRUE(pending->result);
    EXPECT_EQ(pending->result->toInt(), 7);
    EXPECT_TRUE(navigator->routeNames().isEmpty());
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(route);
    EXPECT_TRUE(route->isVisible());
    EXPECT_TRUE(test::sameColor(pixel(), Qt::red, 0))
        << "it starts leaving from where it stood, not " << pixel().name().toStdString();
    // childAt() passes over widgets that are transparent to the mouse, so it finds the button
    // although the red page is still painted above it.
    EXPECT_EQ(window->childAt(spot), below);
    // The route is deleted when its fade ends. The lower limit of 200 ms below shows that it did
    // not simply vanish.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !route; }, 2000));
    EXPECT_GE(since.elapsed(), 200);
    // The wide tolerance asks for a clear change: a pixel still tinted close to red would fail.
    EXPECT_FALSE(test::sameColor(pixel(), Qt::red, 60));
}
