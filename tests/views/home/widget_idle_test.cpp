// The idle slide show with its pictures served by a real HTTP server on 127.0.0.1: the page and
// index arithmetic, the auto-advance, swipes, failed pictures and what is painted.
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/models/app_context.h"
#include "app/services/service_app_context.h"
#include "common/app_fixture.h"
#include "common/test_images.h"
#include "fake_backend/fake_backend.h"
#include "support/app/service_registry.h"
#include "ui/designed/widget_app_scaffold.h"
#include "views/home/widget_idle.h"
#include "views/widgets/widget_slider_indicator.h"

#include <QBuffer>
#include <QPainter>
#include <QTest>
#include <memory>

namespace {

// A picture whose left half is green and right half red, so a crop shows which part is kept.
QByteArray halvesPng(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width() / 2, size.height(), Qt::green);
    painter.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), Qt::red);
    painter.end();
    return test::encode(image);
}

class WidgetIdleTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_NE(backend.start(), 0);
        // Any /images/ address is a picture unless a test says otherwise; others are 404.
        backend.addRule(
            {"GET", QRegularExpression("^/images/"), {200, halvesPng({200, 100}), "image/png", 0}, -1});
    }
    void TearDown() override {
        idle.reset();
        WidgetIdle::advanceMs = 6000;
        WidgetIdle::animationMs = 500;
        WidgetIdle::settleMs = 300;
        AppFixture::TearDown();
    }

    QString url(const QString& name) const { return backend.baseUrl() + name; }
    void setSlides(const QStringList& urls) {
        AppContext context;
        context.orderOpened = false;
        context.greetingPromoImages = urls;
        di<ServiceAppContext>()->setContext(context);
    }
    QStringList slides(int count) const {
        QStringList urls;
        for (int i = 1; i <= count; ++i)
            urls << url(QStringLiteral("/images/%1.png").arg(i));
        return urls;
    }
    void show(QSize size = {800, 600}) {
        idle = std::make_unique<WidgetIdle>();
        idle->resize(size);
        idle->show();
        QCoreApplication::processEvents();
    }
    // Lets the running page animation reach its end at once.
    void settle() {
        auto& animation = idle->pageAnimation();
        if (animation.state() == QAbstractAnimation::Running)
            animation.setCurrentTime(animation.duration());
    }
    QColor pixel(QPoint at) const { return QColor(idle->grab().toImage().pixel(at)); }

    FakeBackend backend;
    std::unique_ptr<WidgetIdle> idle;
};

} // namespace

TEST_F(WidgetIdleTest, PagePositionGivesTheSlideIndex) {
    struct Case {
        double page;
        int count;
        int index;
    };
    const Case cases[] = {
        {0, 3, 0},   {2.5, 10, 2}, {2.51, 10, 3}, {0.5, 3, 0},  {0.51, 3, 1},
        {2.9, 3, 0}, {3, 3, 0},    {4.2, 3, 1},   {7.49, 5, 2}, {5.6, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << " of " << c.count);
        EXPECT_EQ(WidgetIdle::indexForPage(c.page, c.count), c.index);
    }

    // The view keeps its index and the indicator's by the same rule as it scrolls.
    setSlides(slides(3));
    show();
    for (const Case& c : cases) {
        if (c.count != 3)
            continue;
        SCOPED_TRACE(c.page);
        idle->jumpToPage(c.page);
        EXPECT_EQ(idle->currentIndex(), c.index);
        EXPECT_EQ(idle->indicator()->currentIndex(), c.index);
    }
}

TEST_F(WidgetIdleTest, AutoAdvanceShowsTheSlidesInOrderAndJumpsBackUnseen) {
    setSlides(slides(3));
    show();
    idle->autoAdvanceTimer().stop();
    struct Step {
        double from; // where the move starts (after the silent jump, if any)
        double to;
        int index;
    };
    const Step steps[] = {{0, 1, 1}, {1, 2, 2}, {2, 3, 0}, {3, 4, 1},
                          {1, 2, 2}, {2, 3, 0}, {3, 4, 1}, {1, 2, 2}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.to);
        idle->advance();
        EXPECT_EQ(idle->pageAnimation().startValue().toDouble(), step.from);
        EXPECT_EQ(idle->pageAnimation().duration(), 500);
        settle();
        EXPECT_EQ(idle->page(), step.to);
        EXPECT_EQ(idle->currentIndex(), step.index);
    }
}

TEST_F(WidgetIdleTest, OneSlideHasNoIndicatorButStillAdvances) {
    setSlides(slides(1));
    show();
    EXPECT_EQ(idle->indicator()->form(), WidgetSliderIndicator::Form::none);
    idle->advance();
    settle();
    EXPECT_EQ(idle->page(), 1);
    EXPECT_EQ(idle->currentIndex(), 0);
}

TEST_F(WidgetIdleTest, TimerAdvancesOnlyWhileShown) {
    WidgetIdle::advanceMs = 40;
    WidgetIdle::animationMs = 10;
    setSlides(slides(3));
    show();
    EXPECT_TRUE(idle->autoAdvanceTimer().isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return idle->currentIndex() == 1; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return idle->currentIndex() == 2; }, 3000));

    idle->hide();
    EXPECT_FALSE(idle->autoAdvanceTimer().isActive());
    EXPECT_NE(idle->pageAnimation().state(), QAbstractAnimation::Running);
    // A tick that was already due does nothing to a hidden show.
    const double page = idle->page();
    idle->advance();
    EXPECT_EQ(idle->page(), page);
}

TEST_F(WidgetIdleTest, ShownAnewStartsAtTheFirstSlide) {
    setSlides(slides(4));
    show();
    idle->jumpToPage(2);
    EXPECT_EQ(idle->currentIndex(), 2);
    idle->hide();
    idle->show();
    EXPECT_EQ(idle->page(), 0);
    EXPECT_EQ(idle->currentIndex(), 0);
    EXPECT_EQ(idle->indicator()->currentIndex(), 0);
    EXPECT_TRUE(idle->autoAdvanceTimer().isActive());
}

TEST_F(WidgetIdleTest, SwipeSettlesOnTheNextSlideAndRestartsTheWait) {
    setSlides(slides(3));
    show();
    idle->autoAdvanceTimer().stop();
    QWidget* pages = idle->pageView();

    // Past the middle of the page to the left: the next slide.
    QTest::mousePress(pages, Qt::LeftButton, {}, QPoint(700, 300));
    QTest::mouseMove(pages, QPoint(400, 300));
    QTest::mouseMove(pages, QPoint(250, 300));
    EXPECT_NEAR(idle->page(), 450.0 / 800, 1e-9);
    EXPECT_EQ(idle->currentIndex(), 1);
    QTest::mouseRelease(pages, Qt::LeftButton, {}, QPoint(250, 300));
    settle();
    EXPECT_EQ(idle->page(), 1);
    EXPECT_TRUE(idle->autoAdvanceTimer().isActive());

    // Short of the middle: back where it was.
    QTest::mousePress(pages, Qt::LeftButton, {}, QPoint(500, 300));
    QTest::mouseMove(pages, QPoint(400, 300));
    QTest::mouseRelease(pages, Qt::LeftButton, {}, QPoint(400, 300));
    settle();
    EXPECT_EQ(idle->page(), 1);

    // Before the first page there is none.
    idle->jumpToPage(0);
    QTest::mousePress(pages, Qt::LeftButton, {}, QPoint(100, 300));
    QTest::mouseMove(pages, QPoint(500, 300));
    EXPECT_EQ(idle->page(), 0);
    QTest::mouseRelease(pages, Qt::LeftButton, {}, QPoint(500, 300));
    settle();
    EXPECT_EQ(idle->page(), 0);
}

TEST_F(WidgetIdleTest, FetchesEverySlideAheadWhenShown) {
    setSlides(slides(4));
    show();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return backend.requestsTo("GET", "/images/4.png").size() == 1; }, 3000));
    // A context with other pictures while the show runs: those are fetched ahead too.
    setSlides(slides(4) << url("/images/extra.png"));
    idle->update();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return backend.requestsTo("GET", "/images/extra.png").size() == 1; }, 3000));
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(backend.requestsTo("GET", QStringLiteral("/images/%1.png").arg(i)).size(), 1);
}

TEST_F(WidgetIdleTest, FailedPictureLeavesTheShowForGood) {
    const QString good = url("/images/good.png");
    const QString missing = url("/missing.png");
    setSlides({good, missing});
    show();
    EXPECT_EQ(idle->indicator()->form(), WidgetSliderIndicator::Form::dots);
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle->slideCount() == 1; }, 3000));
    EXPECT_TRUE(logged("Failed show " + missing));
    EXPECT_TRUE(logged("HTTP 404"));
    EXPECT_EQ(di<ServiceAppContext>()->failedImageUrls(), QStringList{missing});
    EXPECT_EQ(idle->indicator()->count(), 1);
    EXPECT_EQ(idle->indicator()->form(), WidgetSliderIndicator::Form::none);

    // A later context that sends it again does not bring it back.
    setSlides({missing, good});
    idle->update();
    QCoreApplication::processEvents();
    EXPECT_EQ(idle->slides(), QStringList{good});
}

TEST_F(WidgetIdleTest, HomeScreenIsAskedOnceEverySlideFailed) {
    int asked = 0;
    setSlides({url("/missing1.png"), url("/missing2.png")});
    show();
    idle->setOnSlidesGone([&] { ++asked; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked > 0; }, 3000));
    EXPECT_EQ(di<ServiceAppContext>()->failedImageUrls().size(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 1);
}

TEST_F(WidgetIdleTest, HiddenShowOnlyLogsAFailure) {
    backend.addRule({"GET", QRegularExpression("^/slow404.png$"), {404, "{}", "application/json", 150}, 1});
    const QString slow = url("/slow404.png");
    setSlides({slow, url("/images/1.png")});
    show();
    idle->hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged("Failed show " + slow); }, 3000));
    EXPECT_TRUE(di<ServiceAppContext>()->failedImageUrls().isEmpty());
}

TEST_F(WidgetIdleTest, PaintsNothingWhileLoadingThenThePictureCoveringThePage) {
    backend.addRule(
        {"GET", QRegularExpression("^/slow/"), {200, halvesPng({200, 100}), "image/png", 300}, -1});
    setSlides({url("/slow/a.png"), url("/slow/b.png")});
    show({400, 300});
    const QColor background = idle->scaffold()->backgroundColor();
    EXPECT_EQ(idle->scaffold()->objectName(), "HomeScreen_ScaffoldKey");
    EXPECT_EQ(pixel({50, 150}), background);
    EXPECT_EQ(pixel({350, 150}), background);

    // 200 x 100 covers 400 x 300 at 600 x 300, cut to its middle: green up to x = 200, red after.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pixel({50, 150}) != background; }, 3000));
    EXPECT_EQ(pixel({0, 0}), QColor(Qt::green));
    EXPECT_EQ(pixel({195, 150}), QColor(Qt::green));
    EXPECT_EQ(pixel({205, 150}), QColor(Qt::red));
    EXPECT_EQ(pixel({399, 100}), QColor(Qt::red));

    // The indicator sits at the bottom centre, 20 above the edge.
    const QRect place = idle->indicator()->geometry();
    EXPECT_EQ(idle->indicator()->form(), WidgetSliderIndicator::Form::dots);
    EXPECT_NEAR(place.center().x(), 200, 1);
    EXPECT_EQ(place.bottom() + 1, 300 - 20);

    // A quarter into a move both pages show side by side, the first moved 100 to the left.
    idle->jumpToPage(0.25);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pixel({350, 150}) == QColor(Qt::green); }, 3000));
    EXPECT_EQ(pixel({95, 150}), QColor(Qt::green));
    EXPECT_EQ(pixel({105, 150}), QColor(Qt::red));
    EXPECT_EQ(pixel({295, 150}), QColor(Qt::red));
}

TEST_F(WidgetIdleTest, BackgroundFollowsThePresetWhileShown) {
    setSlides(slides(2));
    di<ServiceZorvanDesign>()->setDesignConfigType(QStringLiteral("basic"));
    show();
    const QColor basic = di<ServiceZorvanDesign>()->basic().colorBasicF8F8F8;
    EXPECT_EQ(idle->scaffold()->backgroundColor(), basic);

    // A design change redraws the home screen, and with it this view.
    di<ServiceZorvanDesign>()->setDesignConfigType(QStringLiteral("classic"));
    idle->update();
    idle->grab();
    EXPECT_EQ(idle->scaffold()->backgroundColor(), di<ServiceZorvanDesign>()->classic().colorPlain000000);
    EXPECT_NE(basic, di<ServiceZorvanDesign>()->classic().colorPlain000000);
}
