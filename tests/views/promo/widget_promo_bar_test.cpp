// The promotion bar: its pages, the dish grid, the endless page view with its auto-advance, and
// fetching the pictures ahead from a real HTTP server on 127.0.0.1.
#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/models/app_context.h"
#include "app/models/events.h"
#include "app/services/service_app_context.h"
#include "common/app_fixture.h"
#include "fake_backend/fake_backend.h"
#include "support/app/service_registry.h"
#include "support/tools/tools_event_bus.h"
#include "views/promo/widget_promo.h"
#include "views/promo/widget_promo_bar.h"
#include "views/recommendation/widget_recommendation.h"
#include "views/widgets/widget_slider_indicator.h"

#include <QTest>
#include <memory>

namespace {

// Only the name and picture address are filled in. Without an address the promotion needs no
// server, so layout tests can leave it out.
Promotion promotion(const QString& name, const QString& imageUrl = {}) {
    Promotion result;
    result.name = name;
    result.imageUrl = imageUrl;
    return result;
}

// Names count from 1, so "Dish 5" stands at index 4. With an empty base no dish gets a picture
// address; with one, dish 5 points to base + "/images/dish5.png".
QList<Recommendation> dishes(int count, const QString& base = {}) {
    QList<Recommendation> result;
    for (int i = 1; i <= count; ++i) {
        Recommendation dish;
        dish.name = QStringLiteral("Dish %1").arg(i);
        if (!base.isEmpty())
            dish.imageUrl = base + QStringLiteral("/images/dish%1.png").arg(i);
        result << dish;
    }
    return result;
}

// The search stops at direct children, so a card nested deeper in the page is not counted. The
// list follows the page's child order, and the tests index it by dish: four[0] is dish 1.
QList<WidgetRecommendation*> cardsOf(QWidget* page) {
    return page->findChildren<WidgetRecommendation*>(Qt::FindDirectChildrenOnly);
}

// Holds one bar at a time and gives the tests two levers: show() builds and lays it out, settle()
// ends a running turn without waiting in real time.
class WidgetPromoBarTest : public AppFixture {
protected:
    // The bar is destroyed first, while the base fixture is still set up. The two times are
    // static, shared by every test in the process, so they are put back here in case a test has
    // shortened them.
    void TearDown() override {
        bar.reset();
        WidgetPromoBar::advanceMs = 6000;
        WidgetPromoBar::animationMs = 500;
        AppFixture::TearDown();
    }
    // The size is set before the items so that pages are laid out at their final size, and the
    // events are processed so that geometry and visibility can be read on return. A second call in
    // the same test destroys the previous bar: pointers to its pages and cards are then dangling.
    void show(const QList<Promotion>& promos, const QList<Recommendation>& recs, QSize size = {600, 500}) {
        bar = std::make_unique<WidgetPromoBar>();
        bar->resize(size);
        bar->setItems(promos, recs);
        bar->show();
        QCoreApplication::processEvents();
    }
    // Setting the current time to the duration makes the animation reach its end value and stop at
    // once. When no animation is running this does nothing, so it may follow any action.
    void settle() {
        auto& animation = bar->pageAnimation();
        if (animation.state() == QAbstractAnimation::Running)
            animation.setCurrentTime(animation.duration());
    }

    std::unique_ptr<WidgetPromoBar> bar;
};

} // namespace

TEST_F(WidgetPromoBarTest, DishGroupsOfFourThenEachPromotion) {
    // Six dishes give groups of 4 and 2, and the two promotions follow one to an item: 2 + 2 = 4
    // items, with the dishes ahead of the promotions.
    const auto items = WidgetPromoBar::initAllItems({promotion("A"), promotion("B")}, dishes(6));
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].dishes.size(), 4);
    EXPECT_EQ(items[1].dishes.size(), 2);
    EXPECT_EQ(items[1].dishes[0].name, "Dish 5");
    // Asserted rather than expected, because the next two lines dereference both promotions.
    ASSERT_TRUE(items[2].promotion && items[3].promotion);
    EXPECT_EQ(items[2].promotion->name, "A");
    EXPECT_EQ(items[3].promotion->name, "B");
    EXPECT_TRUE(WidgetPromoBar::initAllItems({}, {}).isEmpty());
}

TEST_F(WidgetPromoBarTest, FiveDishesMakeTwoPagesTheSecondInSingleForm) {
    show({}, dishes(5));
    ASSERT_EQ(bar->itemCount(), 2);
    const auto first = cardsOf(bar->pageWidget(0));
    const auto second = cardsOf(bar->pageWidget(1));
    ASSERT_EQ(first.size(), 4);
    ASSERT_EQ(second.size(), 1);
    for (auto* card : first)
        EXPECT_FALSE(card->isSingle());
    EXPECT_TRUE(second[0]->isSingle());
    EXPECT_EQ(second[0]->recommendation().name, "Dish 5");
    // Centred across the page.
    const QRect single = second[0]->geometry();
    // QRect::center() works in whole pixels on a right edge of left + width - 1. A 500 wide box at
    // 0 has its centre at 249, not 250, hence the tolerance of one pixel.
    EXPECT_NEAR(single.center().x(), bar->pageWidget(1)->width() / 2.0, 1.0);
}

TEST_F(WidgetPromoBarTest, DishGridRowsRiseFromTheBottomAndALoneRowKeepsToTheUpperHalf) {
    show({}, dishes(7));
    // Page 1: four dishes in two rows, dishes 1 and 2 at the bottom.
    const auto four = cardsOf(bar->pageWidget(0));
    ASSERT_EQ(four.size(), 4);
    // Index 2 is dish 3, the first card of the second row, which must lie wholly above dish 1.
    EXPECT_GT(four[0]->geometry().top(), four[2]->geometry().bottom());
    EXPECT_EQ(four[0]->geometry().top(), four[1]->geometry().top());
    EXPECT_LT(four[0]->geometry().right(), four[1]->geometry().left());
    // The grid is lifted clear of the indicator.
    const double lift = WidgetPromoBar::indicatorMargin() + 20 + ext::h(20);
    EXPECT_LE(four[0]->geometry().bottom(), bar->pageWidget(0)->height() - lift + 1);

    // Page 2: three dishes; the third alone on the upper row, on the left.
    const auto three = cardsOf(bar->pageWidget(1));
    ASSERT_EQ(three.size(), 3);
    EXPECT_EQ(three[2]->geometry().left(), three[0]->geometry().left());
    EXPECT_LT(three[2]->geometry().bottom(), three[0]->geometry().top());

    // Two dishes: one row, in the upper half of the grid.
    show({}, dishes(2));
    const auto two = cardsOf(bar->pageWidget(0));
    ASSERT_EQ(two.size(), 2);
    const double gridHeight = bar->pageWidget(0)->height() - lift;
    EXPECT_LE(two[0]->geometry().bottom(), gridHeight / 2);
}

TEST_F(WidgetPromoBarTest, IndexRoundsUpOnlyPastTheHalf) {
    struct Case {
        double page;
        int count;
        int index;
    };
    // An exact half goes down, then the whole page is taken modulo the count: 2.5 gives 2, while
    // 2.51 gives 3 and 3 % 3 = 0. Likewise 30.5 gives 30 and index 0, and 31.6 gives 32 and index
    // 2. A count of 0 must give 0 rather than divide by zero.
    const Case cases[] = {{0, 3, 0},    {0.49, 3, 0}, {2.5, 3, 2}, {2.51, 3, 0},
                          {30.5, 3, 0}, {31.6, 3, 2}, {7.2, 1, 0}, {4, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(WidgetPromoBar::indexForPage(c.page, c.count), c.index);
    }
}

TEST_F(WidgetPromoBarTest, EndlessViewStartsTenRoundsInAndAdvancesWithASilentJumpBack) {
    show({promotion("A"), promotion("B"), promotion("C")}, {});
    // Ten rounds of three items: 3 * 10 = 30, and 30 % 3 = 0, so the first item shows while there
    // are pages to swipe back to.
    EXPECT_EQ(bar->page(), 30);
    EXPECT_EQ(bar->currentIndex(), 0);
    EXPECT_TRUE(bar->indicator()->isVisible());
    EXPECT_EQ(bar->indicator()->count(), 3);
    EXPECT_TRUE(bar->autoAdvanceTimer().isActive());
    EXPECT_EQ(bar->autoAdvanceTimer().interval(), 6000);

    // Past the count, a tick goes back to the page of the same item first, then on.
    bar->advance();
    // Page 30 is past the count of 3, so the view jumps to 30 % 3 = 0, which shows the same item,
    // and the turn runs from 0 to 1.
    EXPECT_EQ(bar->pageAnimation().startValue().toDouble(), 0);
    EXPECT_EQ(bar->pageAnimation().duration(), 500);
    settle();
    EXPECT_EQ(bar->page(), 1);
    EXPECT_EQ(bar->currentIndex(), 1);
    EXPECT_EQ(bar->indicator()->currentIndex(), 1);

    // Not past it: straight on.
    bar->advance();
    EXPECT_EQ(bar->pageAnimation().startValue().toDouble(), 1);
    settle();
    EXPECT_EQ(bar->page(), 2);
    EXPECT_EQ(bar->currentIndex(), 2);
}

TEST_F(WidgetPromoBarTest, SwipeTurnsThePage) {
    show({promotion("A"), promotion("B")}, {});
    auto* view = bar->pageView();
    const int y = view->height() / 2;
    // Two items start at page 20. Dragging left by 400 pixels on a 600 wide bar turns one page
    // forward to 21, and 21 % 2 = 1.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(500, y));
    QTest::mouseMove(view, QPoint(300, y));
    QTest::mouseMove(view, QPoint(100, y));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(100, y));
    settle();
    EXPECT_EQ(bar->page(), 21);
    EXPECT_EQ(bar->currentIndex(), 1);
}

TEST_F(WidgetPromoBarTest, ExactlyOneItemNeitherSwipesNorShowsTheIndicator) {
    show({promotion("Only")}, {});
    EXPECT_FALSE(bar->isSwipeable());
    EXPECT_FALSE(bar->indicator()->isVisible());
    auto* view = bar->pageView();
    const int y = view->height() / 2;
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(500, y));
    QTest::mouseMove(view, QPoint(100, y));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(100, y));
    // The timer still runs and ticks; the page stays.
    EXPECT_TRUE(bar->autoAdvanceTimer().isActive());
    // Two ticks, each settled, so that a page number creeping up over repeated ticks would show as
    // well as one moving on the first.
    bar->advance();
    settle();
    bar->advance();
    settle();
    EXPECT_EQ(bar->page(), 0);
    EXPECT_EQ(bar->currentIndex(), 0);
    EXPECT_TRUE(bar->pageWidget(0)->isVisible());
    // Told it is the only promotion.
    auto* promo = bar->pageWidget(0)->findChild<WidgetPromo*>();
    ASSERT_NE(promo, nullptr);
    EXPECT_EQ(promo->accessibleName(), "Only");
}

// A turn moves pictures of the pages: a frame repaints no card, and looks as the live pages placed
// at the same position; once the turn ends the live pages stand in their boxes again.
TEST_F(WidgetPromoBarTest, TurnMovesPicturesOfThePagesAndEndsOnTheLivePages) {
    for (const char* preset : {"basic", "classic", "modern"}) {
        SCOPED_TRACE(preset);
        // The preset is chosen before show(), so the bar is built and laid out under it.
        di<ServiceZorvanDesign>()->setDesignConfigType(QString::fromLatin1(preset));
        show({promotion("A"), promotion("B")}, dishes(3), {900, 700});
        const double start = bar->page();
        bar->animateToPage(start + 1, 1000, QEasingCurve::Linear);
        // One dish page and two promotions make three items, so the turn starts at page 30. With a
        // linear curve, 300 of 1000 ms puts it near 30.3, with two pages partly in view.
        bar->pageAnimation().setCurrentTime(300);
        const double middle = bar->page();
        ASSERT_GT(middle, start);
        ASSERT_LT(middle, start + 1);

        // Installed on the application, it sees the paint events of every widget, counts those of
        // the two card types and returns false so that painting goes on as usual.
        struct PaintCounter : QObject {
            int cards = 0;
            bool eventFilter(QObject* object, QEvent* event) override {
                if (event->type() == QEvent::Paint &&
                    (qobject_cast<QWidget*>(object) &&
                     (dynamic_cast<WidgetPromo*>(object) || dynamic_cast<WidgetRecommendation*>(object))))
                    ++cards;
                return false;
            }
        } counter;
        qApp->installEventFilter(&counter);
        const QImage filmed = bar->grab().toImage();
        qApp->removeEventFilter(&counter);
        EXPECT_EQ(counter.cards, 0);
        for (int item = 0; item < bar->itemCount(); ++item)
            EXPECT_FALSE(bar->pageWidget(item)->isVisible()) << item;

        bar->pageAnimation().stop();
        // With the animation stopped, the live pages are placed at the very same fractional
        // position, which gives the reference image for the filmed frame.
        bar->jumpToPage(middle);
        const QImage live = bar->grab().toImage();
        ASSERT_EQ(filmed.size(), live.size());
        int differing = 0;
        for (int y = 0; y < live.height(); ++y)
            for (int x = 0; x < live.width(); ++x)
                differing += filmed.pixel(x, y) != live.pixel(x, y) ? 1 : 0;
        // At most half a percent may differ: for 900 by 700 pixels that is fewer than 3150 of
        // 630000.
        EXPECT_LT(differing, live.width() * live.height() / 200);

        bar->animateToPage(start + 1, 1000, QEasingCurve::Linear);
        settle();
        EXPECT_TRUE(bar->pageWidget(bar->currentIndex())->isVisible());
        EXPECT_EQ(bar->pageWidget(bar->currentIndex())->geometry().left(),
                  (900 - qRound(bar->pageSide())) / 2);
    }
}

// The animation clock ticks at 60 Hz; a turn is drawn at every other tick, and it still ends on
// its last place.
TEST_F(WidgetPromoBarTest, TurnIsDrawnAtThirtyFramesASecondAndEndsInPlace) {
    show({promotion("A"), promotion("B")}, dishes(3), {900, 700});
    const double start = bar->page();
    bar->animateToPage(start + 1, 480, QEasingCurve::Linear);
    // Paints still pending from showing the bar and starting the turn are flushed before the
    // counter goes in, or they would be counted as frames.
    QCoreApplication::processEvents();

    struct FrameCounter : QObject {
        int frames = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            frames += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    bar->pageView()->installEventFilter(&counter);
    int ticks = 0;
    // Steps of 16 ms from 16 to 464 make 29 ticks, so 29 / 2 = 14 and between 13 and 15 frames are
    // accepted. The last step stays short of 480 so that the turn does not end inside the loop.
    for (int time = 16; time < 480; time += 16, ++ticks) {
        bar->pageAnimation().setCurrentTime(time);
        QCoreApplication::processEvents();
    }
    bar->pageView()->removeEventFilter(&counter);
    EXPECT_GE(counter.frames, ticks / 2 - 1);
    EXPECT_LE(counter.frames, ticks / 2 + 1);

    settle();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->page(), start + 1);
    EXPECT_TRUE(bar->pageWidget(bar->currentIndex())->isVisible());
    EXPECT_EQ(bar->pageWidget(bar->currentIndex())->geometry().left(), (900 - qRound(bar->pageSide())) / 2);
}

TEST_F(WidgetPromoBarTest, PositionSurvivesRebuildsWithNewInput) {
    show({promotion("A"), promotion("B"), promotion("C")}, {});
    // Page 32 shows item 32 % 3 = 2. The rebuild has the same number of items, so both the page
    // and the item must stay while the content changes.
    bar->jumpToPage(32);
    bar->setItems({promotion("A2"), promotion("B2"), promotion("C2")}, {});
    EXPECT_EQ(bar->page(), 32);
    EXPECT_EQ(bar->currentIndex(), 2);
    EXPECT_EQ(bar->allItems()[2].promotion->name, "C2");
    EXPECT_TRUE(bar->pageWidget(2)->isVisible());
    EXPECT_FALSE(bar->pageWidget(0)->isVisible());
}

TEST_F(WidgetPromoBarTest, SquarePageStandsBottomCentredWithThePresetCorners) {
    struct Case {
        const char* preset;
        double radius;
        int promoInset;
    };
    const Case cases[] = {{"basic", ext::f(16), 0}, {"classic", ext::f(16), 0}, {"modern", 0, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        di<ServiceZorvanDesign>()->setDesignConfigType(QString::fromLatin1(c.preset));
        EXPECT_DOUBLE_EQ(WidgetPromoBar::cornerRadius(), c.radius);
        show({promotion("A"), promotion("B")}, {}, {900, 700});
        QWidget* page = bar->pageWidget(0);
        const int side = qRound(bar->pageSide());
        EXPECT_EQ(side, qRound(ext::f(500)));
        // The page touches the bottom edge and is centred across: a side of 500 would give x =
        // (900 - 500) / 2 = 200 and y = 700 - 500 = 200.
        EXPECT_EQ(page->geometry(), QRect((900 - side) / 2, 700 - side, side, side));
        auto* promo = page->findChild<WidgetPromo*>();
        ASSERT_NE(promo, nullptr);
        EXPECT_EQ(promo->geometry(),
                  page->rect().adjusted(c.promoInset, c.promoInset, -c.promoInset, -c.promoInset));
        // The indicator sits at the bottom centre above its margin.
        const QRect indicator = bar->indicator()->geometry();
        // QRect::bottom() is the last row inside the box, so one is added to get the edge the
        // margin is measured from.
        EXPECT_EQ(indicator.bottom() + 1, 700 - qRound(WidgetPromoBar::indicatorMargin()));
        EXPECT_NEAR(indicator.center().x(), 450, 1);
    }
}

TEST_F(WidgetPromoBarTest, FetchesEveryPictureAheadWhenShown) {
    FakeBackend backend;
    ASSERT_NE(backend.start(), 0);
    // The body is a single byte and no real picture. That is enough here, since the test looks
    // only at which requests arrive.
    backend.addRule({"GET", QRegularExpression("^/images/"), {200, QByteArray("x"), "image/png", 0}, -1});
    const QString base = backend.baseUrl();
    show({promotion("A", base + "/images/promo1.png"), promotion("No picture")}, dishes(5, base));
    // The view opens on dishes 1 to 4, so dish 5 and the promotion lie on pages not yet turned to.
    // Requests for them show that fetching does not wait for a page to come up.
    const QStringList paths = {"/images/promo1.png", "/images/dish1.png", "/images/dish5.png"};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        QTRY_VERIFY(!backend.requestsTo("GET", path).isEmpty());
    }
}

TEST_F(WidgetPromoBarTest, PromotionWhosePictureFailsLeavesAtTheRebuildItTriggers) {
    FakeBackend backend;
    ASSERT_NE(backend.start(), 0);
    const QString missing = backend.baseUrl() + "/missing.png";
    const QList<Promotion> promos = {promotion("Broken", missing), promotion("Fine")};
    // As the home screen does: rebuilt at once with the promotions whose pictures have not failed.
    auto subscriber =
        di<ToolsEventBus>()->subscribe<EventAppContextChanged>([&](const EventAppContextChanged&) {
            QList<Promotion> left;
            for (const Promotion& promo : promos)
                if (!di<ServiceAppContext>()->failedImageUrls().contains(promo.imageUrl))
                    left << promo;
            bar->setItems(left, {});
        });
    show(promos, {});
    QTRY_COMPARE(bar->itemCount(), 1);
    // Leaves time for further events to arrive, so that a late second rebuild would be seen by the
    // checks below.
    QTest::qWait(20);
    EXPECT_EQ(bar->allItems()[0].promotion->name, "Fine");
    EXPECT_TRUE(logged("Failed show " + missing));
    // Two items had started at page 20. With one item left the endless range is gone, and the view
    // must come back to page 0.
    EXPECT_EQ(bar->page(), 0);
    EXPECT_FALSE(bar->indicator()->isVisible());
}
