// The design overlay around the application and its settings view, with pictures from a local
// server: layout while on and off, stepping the offset, and failures that leave it as it was.
#include "common/app_fixture.h"
#include "common/await_task.h"
#include "common/test_images.h"
#include "common/test_pixels.h"
#include "fake_backend/fake_backend.h"
#include "support/app/service_registry.h"
#include "support/tools/tools_clock.h"
#include "support/tools/tools_event_bus.h"
#include "support/tools/tools_storage.h"
#include "ui/feedback/tools_flushbar.h"
#include "ui/figma/event_figma_update.h"
#include "ui/figma/tools_figma.h"
#include "ui/figma/widget_debug_figma.h"
#include "ui/figma/widget_figma_button.h"
#include "ui/figma/widget_figma_panel.h"
#include "ui/figma/widget_figma_picture.h"
#include "ui/figma/widget_figma_switch.h"
#include "ui/figma/widget_tools_figma.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QTest>

namespace {
// The file key Frame1 and the node 1-2 both return in serveFrame(): the key in the path it
// answers, the node written 1:2 as the name its picture is listed under.
const QString kOverlayLink = QStringLiteral("https://www.figma.com/design/Frame1/Guest?node-id=1-2");

// The application view: one colour, so the picture over it can be told apart.
class Ground : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0x20, 0x40, 0x60)); }
};

int pixelsNear(const QImage& image, const QRect& area, const QColor& color, int tolerance = 24) {
    return test::pixelsNear(image, area, color, tolerance);
}

// Shows the overlay at 1280 by 900 around a Ground, with pictures from a fake server and time from
// a manual clock, so geometry and hold times can be checked as exact numbers.
class WidgetToolsFigmaTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_NE(backend.start(), 0);
        clock = std::make_shared<ToolsClockManual>();
        // Registered before the overlay is built, so that its buttons measure presses against the
        // clock the tests advance.
        ServiceRegistry::instance().registerSingleton<ToolsClock>(clock);
        di<ToolsFigma>()->init(QStringLiteral("figd_token-for-the-overlay-tests-000000000000"),
                               backend.baseUrl());
        overlay = std::make_unique<WidgetToolsFigma>(new Ground);
        overlay->resize(1280, 900);
        overlay->show();
        di<ToolsFlushbar>()->setRoot(overlay.get());
    }
    void TearDown() override {
        overlay.reset();
        AppFixture::TearDown();
    }

    // times -1: every request.
    void serveFrame(const QColor& color, QSize size = {200, 400}, int times = 1) {
        // One load makes two requests: the first is answered with the picture's address, listed
        // under its node, the second with the PNG itself. Both are queued equally often, so the
        // default of 1 covers a single load.
        nlohmann::ordered_json answer;
        answer["images"]["1:2"] = (backend.baseUrl() + "/pictures/frame.png").toStdString();
        backend.answerNext("GET", "^/v1/images/Frame1$", {200, QByteArray::fromStdString(answer.dump())},
                           times);
        backend.answerNext("GET", "^/pictures/frame.png$", {200, test::solidPng(color, size), "image/png"},
                           times);
    }
    void turnOn() {
        di<ToolsFigma>()->setFigmaEnabled(true);
        di<ToolsEventBus>()->post(EventFigmaUpdate{});
    }
    // Positions in the image equal widget coordinates at a device pixel ratio of 1, which the
    // areas passed to pixelsNear() rely on.
    QImage shot() const { return overlay->grab().toImage(); }

    FakeBackend backend;
    std::shared_ptr<ToolsClockManual> clock;
    std::unique_ptr<WidgetToolsFigma> overlay;
};
} // namespace

TEST_F(WidgetToolsFigmaTest, OffTheApplicationFillsTheWindowOnItIsAColumnUnderThePicture) {
    serveFrame(Qt::red);
    test::await(di<ToolsFigma>()->setFigmaUrl(kOverlayLink));
    EXPECT_FALSE(overlay->isOverlayOn());
    EXPECT_EQ(overlay->child()->geometry(), overlay->rect());
    EXPECT_FALSE(overlay->picture()->isVisible());
    EXPECT_FALSE(overlay->panel()->isVisible());

    turnOn();
    ASSERT_TRUE(overlay->isOverlayOn());
    WidgetFigmaPanel* panel = overlay->panel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry().bottom(), overlay->height() - 1);
    // The column is 390 wide and centred, (1280 - 390) / 2 = 445 from the left, and ends where the
    // panel begins.
    EXPECT_EQ(overlay->child()->geometry(), QRect((1280 - 390) / 2, 0, 390, panel->y()));
    EXPECT_TRUE(panel->controls()->isVisible());
    EXPECT_FALSE(panel->errorLabel()->isVisible());

    // The picture: 430 wide, centred, at the top, translucent over the column.
    ASSERT_TRUE(overlay->picture()->isVisible());
    // The 200 by 400 picture keeps its proportions at 430 wide: 400 * 430 / 200 = 860 high,
    // starting 425 from the left, so it reaches 20 past the column on either side.
    EXPECT_EQ(overlay->picture()->pictureRect(), QRectF((1280 - 430) / 2.0, 0, 430, 860));
    const QImage image = shot();
    // Red at an alpha of 0.7 over the ground: the red channel is 0.7 * 255 + 0.3 * 32, about 188,
    // green 0.3 * 64, about 19, blue 0.3 * 96, about 29.
    const QColor blended = QColor::fromRgbF(0.7 + 0.3 * 0x20 / 255.0, 0.3 * 0x40 / 255.0, 0.3 * 0x60 / 255.0);
    // The area holds 200 * 100 = 20000 pixels inside both column and picture, so three quarters of
    // them must show the blend.
    EXPECT_GT(pixelsNear(image, QRect(640 - 100, 100, 200, 100), blended, 8), 15000);
    // It never takes taps, and it stops the margin above the panel.
    EXPECT_TRUE(overlay->picture()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The picture stops 100 rows above the panel; the further 1 is there because bottom() names
    // the last row inside.
    EXPECT_EQ(overlay->picture()->clipRect().bottom(), panel->y() - 100 - 1);
    EXPECT_GT(pixelsNear(image, QRect(0, panel->y(), 1280, panel->height()), WidgetFigmaPanel::background, 8),
              1280 * panel->height() / 2);

    // Hidden panel: the picture keeps its bottom edge, and an arrow brings the panel back.
    const int clipBottom = overlay->picture()->clipRect().bottom();
    QTest::mouseClick(panel->hideButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(overlay->child()->height(), overlay->height());
    EXPECT_EQ(overlay->picture()->clipRect().bottom(), clipBottom);
    ASSERT_TRUE(overlay->showPanelButton()->isVisible());
    EXPECT_LT(overlay->showPanelButton()->x(), 20);
    QTest::mouseClick(overlay->showPanelButton(), Qt::LeftButton);
    EXPECT_TRUE(overlay->isPanelShown());
    EXPECT_FALSE(overlay->showPanelButton()->isVisible());

    // Off again: the application is whole.
    di<ToolsFigma>()->setFigmaEnabled(false);
    di<ToolsEventBus>()->post(EventFigmaUpdate{});
    EXPECT_EQ(overlay->child()->geometry(), overlay->rect());
}

TEST_F(WidgetToolsFigmaTest, StepButtonsMoveTheOffsetByTapsAndByHolding) {
    serveFrame(Qt::red);
    test::await(di<ToolsFigma>()->setFigmaUrl(kOverlayLink));
    turnOn();
    WidgetFigmaButton* up = overlay->panel()->stepUpButton();
    WidgetFigmaButton* down = overlay->panel()->stepDownButton();
    const QPoint inside = up->rect().center();

    // One millisecond short of the half second at which a press counts as held, so the release
    // makes it a tap of 0.1.
    QTest::mousePress(up, Qt::LeftButton, {}, inside);
    clock->advance(std::chrono::milliseconds(499));
    QTest::mouseRelease(up, Qt::LeftButton, {}, inside);
    EXPECT_NEAR(overlay->topOffset(), 0.1, 1e-9);

    // Held one second: nothing for half a second, then 33 steps of 0.2.
    QTest::mousePress(up, Qt::LeftButton, {}, inside);
    clock->advance(std::chrono::milliseconds(1000));
    QTest::mouseRelease(up, Qt::LeftButton, {}, inside);
    // The 0.1 of the tap plus 33 * 0.2 = 6.6 gives 6.7. Letting go after a hold adds no tap step,
    // which would make it 6.8.
    EXPECT_NEAR(overlay->topOffset(), 0.1 + 6.6, 1e-9);
    clock->advance(std::chrono::milliseconds(500));
    EXPECT_NEAR(overlay->topOffset(), 6.7, 1e-9);

    QTest::mouseClick(down, Qt::LeftButton, {}, down->rect().center());
    EXPECT_NEAR(overlay->topOffset(), 6.6, 1e-9);
    // Let go outside the button: a cancelled press moves nothing.
    QTest::mousePress(down, Qt::LeftButton, {}, down->rect().center());
    // The pointer leaves before the release, and a second passes afterwards, so neither a tap nor
    // a hold may move the offset.
    QTest::mouseMove(down, QPoint(-50, -50));
    QTest::mouseRelease(down, Qt::LeftButton, {}, QPoint(-50, -50));
    clock->advance(std::chrono::milliseconds(1000));
    EXPECT_NEAR(overlay->topOffset(), 6.6, 1e-9);
    // The slider holds whole numbers and counts tenths: 6.6 is 66.
    EXPECT_EQ(overlay->panel()->offsetSlider()->value(), 66);

    // The picture follows, and the slider ends where the offset must.
    EXPECT_NEAR(overlay->picture()->pictureRect().top(), 6.6, 1e-9);
    // The offset is kept within -2000 to 4000. The last row lies inside and must come through with
    // its decimal.
    const struct {
        double wanted;
        double kept;
    } limits[] = {{5000, 4000}, {-2500, -2000}, {123.4, 123.4}};
    for (const auto& limit : limits) {
        overlay->setTopOffset(limit.wanted);
        EXPECT_DOUBLE_EQ(overlay->topOffset(), limit.kept);
    }
    QSlider* slider = overlay->panel()->offsetSlider();
    slider->triggerAction(QAbstractSlider::SliderToMaximum);
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_DOUBLE_EQ(overlay->topOffset(), 4000);
    overlay->panel()->alphaSlider()->setValue(35);
    EXPECT_DOUBLE_EQ(overlay->alpha(), 0.35);
    EXPECT_EQ(overlay->panel()->alphaValue()->text(), "0.35");
}

TEST_F(WidgetToolsFigmaTest, ANewLinkClearsThePictureAndItsFailureShowsInThePanel) {
    serveFrame(Qt::red);
    test::await(di<ToolsFigma>()->setFigmaUrl(kOverlayLink));
    turnOn();
    // An offset other than zero, so that a reset by the failed load would show at the end. The
    // picture now starts at row 40 and still covers the area measured below.
    overlay->setTopOffset(40);
    const QRect childBefore = overlay->child()->geometry();
    ASSERT_TRUE(overlay->picture()->isVisible());
    // The red picture at 70 % over the application's ground.
    const QColor red = QColor::fromRgbF(0.7 + 0.3 * 0x20 / 255.0, 0.3 * 0x40 / 255.0, 0.3 * 0x60 / 255.0);
    const QRect middle(640 - 100, 100, 200, 100);
    ASSERT_GT(pixelsNear(shot(), middle, red), 15000);

    // The answer is held back until releaseHeld(), which leaves time to look at the overlay before
    // the failure. Its body gives no reason, and the label then reads UNKNOWN.
    FakeBackend::Answer held{500, "{}"};
    held.hold = true;
    backend.answerNext("GET", "^/v1/images/Other2$", held);
    // Not awaited yet: the coroutine has run up to its first wait, and the checks that follow see
    // the state it left. The task is awaited once the answer is let go.
    auto loading = di<ToolsFigma>()->setFigmaUrl("https://www.figma.com/design/Other2/Guest?node-id=3-4");
    // The picture of the link before goes at once, while the new one loads.
    EXPECT_FALSE(overlay->picture()->isVisible());
    EXPECT_EQ(pixelsNear(shot(), middle, red), 0);
    EXPECT_TRUE(overlay->panel()->isSpinnerShown());
    // releaseHeld() returns how many answers it let go, 0 while the request has not arrived.
    // Polling it also runs the event loop that brings the request in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.releaseHeld() == 1; }, 5000));
    test::await(std::move(loading));

    EXPECT_TRUE(logged("Error  ERROR: Error: UNKNOWN"));
    EXPECT_EQ(di<ToolsFlushbar>()->current(), nullptr);
    EXPECT_FALSE(overlay->picture()->isVisible());
    ASSERT_TRUE(overlay->panel()->errorLabel()->isVisible());
    EXPECT_EQ(overlay->panel()->errorLabel()->text(), "Error: UNKNOWN");
    EXPECT_FALSE(overlay->panel()->controls()->isVisible());
    // The column and the offset stay for the next picture.
    EXPECT_EQ(overlay->child()->x(), childBefore.x());
    EXPECT_EQ(overlay->child()->width(), childBefore.width());
    // Measured against the panel as it stands now, since its top may have moved when the label
    // replaced the controls.
    EXPECT_EQ(overlay->child()->height(), overlay->panel()->y());
    EXPECT_DOUBLE_EQ(overlay->topOffset(), 40);
}

TEST_F(WidgetToolsFigmaTest, PanelShowsTheSpinnerWhileLoadingAndTheFailureWithoutAPicture) {
    turnOn();
    // A success status with an empty list of images: there is no address to fetch, and this too
    // has to end as a failure.
    FakeBackend::Answer held{200, R"({"images":{}})"};
    held.hold = true;
    backend.answerNext("GET", "^/v1/images/Frame1$", held);
    auto loading = di<ToolsFigma>()->setFigmaUrl(kOverlayLink);
    EXPECT_TRUE(overlay->panel()->isSpinnerShown());
    EXPECT_FALSE(overlay->panel()->controls()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.releaseHeld() == 1; }, 5000));
    test::await(std::move(loading));

    EXPECT_FALSE(overlay->panel()->isSpinnerShown());
    EXPECT_FALSE(overlay->picture()->isVisible());
    EXPECT_FALSE(overlay->panel()->controls()->isVisible());
    ASSERT_TRUE(overlay->panel()->errorLabel()->isVisible());
    EXPECT_EQ(overlay->panel()->errorLabel()->text(), "Error: imageUrl == null");
}

TEST_F(WidgetToolsFigmaTest, SettingsViewEditsTheLinkAndTheSwitch) {
    di<ToolsStorage>()->putString(ToolsFigma::figmaUrlKey, kOverlayLink);
    WidgetDebugFigma view;
    view.resize(500, 200);
    view.show();
    // Filled from storage, without downloading.
    EXPECT_EQ(view.linkField()->text(), kOverlayLink);
    EXPECT_TRUE(backend.requests().isEmpty());
    EXPECT_FALSE(view.enabledSwitch()->isChecked());

    // Each key starts a download; links cut short on the way may ask for other nodes too.
    serveFrame(Qt::red, {200, 400}, -1);
    const QString other = QStringLiteral("https://www.figma.com/design/Frame1/Other?node-id=1-2");
    view.linkField()->clear();
    QTest::keyClicks(view.linkField(), other);
    EXPECT_EQ(di<ToolsStorage>()->getString(ToolsFigma::figmaUrlKey), other);
    // Several downloads may overlap by now. Once loading has ended, the link in force must be the
    // last one typed, not that of a download finishing late.
    ASSERT_TRUE(QTest::qWaitFor([] { return !di<ToolsFigma>()->isLoading(); }, 5000));
    EXPECT_EQ(di<ToolsFigma>()->figmaUrl(), other);
    EXPECT_FALSE(di<ToolsFigma>()->image().isNull());

    // The test posts no event here: the click alone has to set the flag and make the overlay
    // follow.
    QTest::mouseClick(view.enabledSwitch(), Qt::LeftButton);
    EXPECT_TRUE(view.enabledSwitch()->isChecked());
    EXPECT_TRUE(di<ToolsFigma>()->isFigmaEnabled());
    EXPECT_TRUE(overlay->isOverlayOn());
    EXPECT_TRUE(overlay->picture()->isVisible());
    QTest::mouseClick(view.enabledSwitch(), Qt::LeftButton);
    EXPECT_FALSE(di<ToolsFigma>()->isFigmaEnabled());
    EXPECT_FALSE(overlay->isOverlayOn());

    // Pictures for looking at are written when the variable names a folder; otherwise this step is
    // skipped.
    const QString saveDir = QString::fromLocal8Bit(qgetenv("GUEST_SCREEN_RENDER_DIR"));
    if (!saveDir.isEmpty()) {
        QDir().mkpath(saveDir);
        turnOn();
        overlay->resize(1920, 1080);
        overlay->grab().save(QDir(saveDir).filePath("figma_overlay_1920x1080.png"));
        view.grab().save(QDir(saveDir).filePath("figma_settings.png"));
    }
}
