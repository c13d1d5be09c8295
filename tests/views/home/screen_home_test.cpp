/*
 * Runs the home screen inside a full RootView and checks what it decides from a JSON context: idle
 * or main view, payment and client panels, promotion bar, panel widths, counters, debug payload
 * and event subscriptions. The usual path is show(), which builds the window and takes the screen
 * pointer from it, then setContext(), which parses JSON and hands the result to ServiceAppContext,
 * after which the screen's accessors are read directly. The service outlasts the window, so a
 * context set before show() reaches the new screen too. Where a test changes the service by
 * addFailedImageUrl() or clear(), it calls redraw() itself before looking.
 */
#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/models/app_context.h"
#include "app/models/connect.h"
#include "app/services/service_app_context.h"
#include "app/services/service_terminals.h"
#include "common/app_fixture.h"
#include "configs/config.h"
#include "startup/root_view.h"
#include "support/app/service_registry.h"
#include "support/tools/json_exact.h"
#include "support/tools/tools_event_bus.h"
#include "ui/designed/widget_app_scaffold.h"
#include "views/home/screen_home.h"
#include "views/home/widget_anonym.h"
#include "views/home/widget_client.h"
#include "views/order/widget_order.h"
#include "views/order/widget_order_loyalty.h"
#include "views/order/widget_order_summary.h"
#include "views/promo/widget_promo_bar.h"
#include "views/recommendation/widget_recommendation.h"
#include "views/widgets/widget_animated_counter.h"

#include <QImage>
#include <QTest>

namespace {
// Owns one window at a time. Tests hold raw pointers into it, so replacing or resetting root also
// ends the life of the screen and of the widgets got from it.
class ScreenHomeTest : public AppFixture {
protected:
    // The size is set before show(), so the first layout is already made at the size under test. A
    // second call builds the new window before the old one is destroyed, and screen is pointed at
    // the new one last.
    void show(QSize size = {1920, 1080}) {
        root = std::make_unique<RootView>();
        root->resize(size);
        root->show();
        screen = root->screenHome();
    }
    // Nothing is caught here: an exception from parsing or from building the context fails the
    // running test.
    void setContext(const char* json) {
        di<ServiceAppContext>()->setContext(AppContext::fromJson(JsonExact::parse(json)));
    }

    // The screen goes before the registry: its pictures still loading are told of the loader's end
    // and look up services.
    void TearDown() override {
        root.reset();
        AppFixture::TearDown();
    }

    // Null until show() runs and again after reset().
    std::unique_ptr<RootView> root;
    // Borrowed from root and not cleared with it, so it must not be used after root.reset().
    ScreenHome* screen = nullptr;
};

// The smallest context that gives the idle view and still needs two failures to leave it: a closed
// order and two greeting pictures. Both addresses point at a loopback port, so loading them does
// not leave the machine.
const char* kIdle =
    R"({"orderOpened": false, "greetingPromoImages": ["http://127.0.0.1:9/1.png", "http://127.0.0.1:9/2.png"]})";
} // namespace

// One screen goes through the whole table, so each row also tests the change from the row before
// it, and a panel left over from an earlier context would show up as a failure.
TEST_F(ScreenHomeTest, ChoosesTheViewFromTheContextOnEveryChange) {
    show();
    struct Case {
        const char* context; // nullptr: no context at all
        ScreenHome::Mode mode;
        bool payment;
        bool client;
    };
    // Idle needs a greeting picture and an order that is not open; a missing orderOpened counts as
    // not open, as the third row shows. Payment comes from either the pay screen name or the order
    // status, and the status is compared with case: "Closed" shows the card, "closed" does not.
    const Case cases[] = {
        {nullptr, ScreenHome::Mode::Main, false, false},
        {kIdle, ScreenHome::Mode::Idle, false, false},
        {R"({"greetingPromoImages": ["http://127.0.0.1:9/1.png"]})", ScreenHome::Mode::Idle, false, false},
        {R"({"orderOpened": true, "greetingPromoImages": ["http://127.0.0.1:9/1.png"]})",
         ScreenHome::Mode::Main, false, false},
        {R"({"orderOpened": false})", ScreenHome::Mode::Main, false, false},
        {R"({"currentIikoScreen": "OrderPayScreen"})", ScreenHome::Mode::Main, true, false},
        {R"({"orderOpened": true, "order": {"status": "Closed"}})", ScreenHome::Mode::Main, true, false},
        {R"({"orderOpened": true, "order": {"status": "closed"}})", ScreenHome::Mode::Main, false, false},
        {R"({"orderOpened": true, "order": {"client": {"name": "Анна"}}})", ScreenHome::Mode::Main, false,
         true},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.context ? item.context : "no context");
        // The comma keeps both calls in the else branch. Clearing the context is followed by an
        // explicit redraw(), while setContext() has to reach the screen without one.
        if (item.context)
            setContext(item.context);
        else
            di<ServiceAppContext>()->clear(), screen->redraw();
        EXPECT_EQ(screen->mode(), item.mode);
        EXPECT_EQ(screen->isPaymentShown(), item.payment);
        EXPECT_EQ(screen->isClientPanelShown(), item.client);
    }
    // The log line proves that the size was classified, not just that the views came out right;
    // 1920 by 1080 counts as wide.
    EXPECT_TRUE(logged("ScreenParams isWideScreen[true] width[1920] height[1080]"));
}

// The failures are kept in the context service, not in the context itself, so the same context
// gives Idle before them and Main after. Both addresses from kIdle are marked, because one picture
// that may still load is a reason to stay idle.
TEST_F(ScreenHomeTest, IdleGivesWayOnceEveryGreetingImageFailed) {
    show();
    setContext(kIdle);
    EXPECT_EQ(screen->mode(), ScreenHome::Mode::Idle);
    auto contexts = di<ServiceAppContext>();
    contexts->addFailedImageUrl("http://127.0.0.1:9/1.png");
    contexts->addFailedImageUrl("http://127.0.0.1:9/2.png");
    screen->redraw();
    EXPECT_EQ(screen->mode(), ScreenHome::Mode::Main);
}

TEST_F(ScreenHomeTest, PanelsSplitByFlexOnWideAndHalvesOnSquareScreens) {
    show({1920, 1080});
    EXPECT_EQ(screen->panelWidths(), qMakePair(1013, 907)); // 540 : 484 of 1920 is 1012.5 : 907.5
    // The living window is resized instead of rebuilt, so this also covers the switch between the
    // two splits. The layout work is posted as events, hence processEvents() before the widths are
    // read.
    root->resize(1080, 1080);
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->panelWidths(), qMakePair(540, 540));
    EXPECT_TRUE(logged("ScreenParams isWideScreen[false] width[1080] height[1080]"));
}

// Goes from nothing to show, to a recommendation, to a promotion, and back to nothing once the
// promotion's only picture has failed. A recommendation counts without any picture.
TEST_F(ScreenHomeTest, PromotionBarOnlyWithPromotionsOrRecommendations) {
    show();
    setContext(R"({"orderOpened": true, "order": {}})");
    EXPECT_FALSE(screen->isPromoBarShown());
    setContext(R"({"orderOpened": true, "order": {"loyalty": {"recommendations": [{"name": "Борщ"}]}}})");
    EXPECT_TRUE(screen->isPromoBarShown());
    setContext(
        R"({"orderOpened": true, "order": {"loyalty": {"promotions": [{"name": "2+1", "imageUrl": "u"}]}}})");
    EXPECT_TRUE(screen->isPromoBarShown());
    // "u" is the imageUrl of the promotion above, and the match is on that exact string. A failed
    // picture removes the promotion, unlike an empty address, which keeps it with a stub.
    di<ServiceAppContext>()->addFailedImageUrl("u");
    screen->redraw();
    EXPECT_FALSE(screen->isPromoBarShown());
}

// Under the payment card the promotion bar keeps turning, as it does without the card.
TEST_F(ScreenHomeTest, PromotionBarKeepsTurningUnderThePaymentCard) {
    show();
    // Promotions without pictures show their stubs and stay on the bar.
    const char* promotions =
        R"("loyalty": {"promotions": [{"name": "A", "imageUrl": ""}, {"name": "B", "imageUrl": ""}]})";
    // The text in extra lands in front of the "order" member, so it must be empty or end with a
    // comma. The two-argument arg() fills both places in one pass, so a percent sign in the
    // inserted text would not be taken for a place marker. The std::string lives until the end of
    // the full call, which keeps c_str() valid inside setContext().
    const auto order = [&](const char* extra) {
        return QStringLiteral(R"({"orderOpened": true, %1 "order": {%2}})")
            .arg(extra, promotions)
            .toStdString();
    };
    // Taken once and used across both contexts, so the test relies on the bar and its timer
    // surviving the change to the payment view.
    QTimer& advance = screen->promoBar()->autoAdvanceTimer();

    setContext(order("").c_str());
    ASSERT_TRUE(screen->isPromoBarShown());
    EXPECT_TRUE(advance.isActive());

    setContext(order(R"("currentIikoScreen": "OrderPayScreen",)").c_str());
    ASSERT_TRUE(screen->isPaymentShown());
    EXPECT_TRUE(advance.isActive());
    // The index is remembered and only compared for change, since it need not move inside
    // advance() itself; the wait gives the turn up to two seconds.
    const int shown = screen->promoBar()->currentIndex();
    screen->promoBar()->advance();
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->promoBar()->currentIndex() != shown; }, 2000))
        << "the bar turns under the card";
}

TEST_F(ScreenHomeTest, DoubleTapShowsServiceButtonsForAWhile) {
    // This is a static shared by all screens in the process. 50 ms lets the timeout be seen in a
    // short wait, and the last line puts back 5000 for later tests. The checks between are
    // EXPECTs, which do not return early, so that line is reached even when one of them fails.
    ScreenHome::serviceButtonsMs = 50;
    show();
    screen->onDoubleTap();
    EXPECT_TRUE(screen->showServiceButtons());
    // The tap is a toggle: the second one hides the buttons at once, before the timeout could. The
    // third shows them again and is left to run out, with 200 ms of waiting against a 50 ms limit.
    screen->onDoubleTap();
    EXPECT_FALSE(screen->showServiceButtons());
    screen->onDoubleTap();
    QTest::qWait(200);
    EXPECT_FALSE(screen->showServiceButtons());
    ScreenHome::serviceButtonsMs = 5000;
}

TEST_F(ScreenHomeTest, StopsListeningWhenTakenDown) {
    show();
    // Counted with the screen already up and compared as a difference, so subscriptions held by
    // services do not matter. A change in the number of events the window listens to has to be
    // matched in the 3 below.
    const auto subscribers = di<ToolsEventBus>()->subscriberCount();
    root.reset();
    EXPECT_EQ(di<ToolsEventBus>()->subscriberCount(), subscribers - 3);
    setContext(kIdle); // no screen left to redraw: nothing happens
}

TEST_F(ScreenHomeTest, RendersEveryExampleContextAtBothSizes) {
    const QDir examples(QStringLiteral(GUEST_SCREEN_SOURCE_DIR "/assets/contexts"));
    const auto files = examples.entryList({"*.json"});
    // Without this an empty or misplaced directory would leave the loops nothing to do and the
    // test would pass.
    ASSERT_FALSE(files.isEmpty());
    for (const QSize size : {QSize(1920, 1080), QSize(1080, 1080)}) {
        // The window is built once for each size and then takes the files one after another, so a
        // picture also depends on the screen clearing what the previous context showed.
        show(size);
        for (const QString& name : files) {
            QFile file(examples.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // Pictures come from a loopback port nobody listens on: tests never leave the machine.
            const std::string json = QString::fromUtf8(file.readAll())
                                         .replace(QStringLiteral("https://cdn.teplyochag.ru"),
                                                  QStringLiteral("http://127.0.0.1:9"))
                                         .toStdString();
            di<ServiceAppContext>()->setContext(AppContext::fromJson(JsonExact::parse(json)));
            // grab() paints the whole window at once into a pixmap measured in device pixels, so
            // the size check below also expects a pixel ratio of 1.
            const QImage image = root->grab().toImage();
            ASSERT_EQ(image.size(), size) << name.toStdString();
            // Not blank: more than one colour on the screen.
            const QRgb first = image.pixel(0, 0);
            // Every seventh pixel in both directions is compared with the top left one, and both
            // loops stop at the first difference. A blank wide picture costs 275 by 155 reads
            // instead of two million.
            bool varied = false;
            for (int y = 0; y < image.height() && !varied; y += 7)
                for (int x = 0; x < image.width() && !varied; x += 7)
                    varied = image.pixel(x, y) != first;
            EXPECT_TRUE(varied) << name.toStdString();
        }
    }
}

TEST_F(ScreenHomeTest, DebugPayloadHoldsTheStateWithoutTheSettingsPin) {
    ServiceRegistry::instance().registerSingleton<Config>(std::make_shared<Config>());
    show();
    // Tapped before any terminal answer or context: the keys must be there all the same, with null
    // for what is not known yet.
    auto payload = screen->onDebugTap();
    EXPECT_EQ(payload.label, QStringLiteral("ScreenHomeState"));
    std::vector<std::string> keys;
    for (const auto& [key, value] : payload.data.items())
        keys.push_back(key);
    // Compares the order of the keys as well as their names.
    EXPECT_EQ(keys, (std::vector<std::string>{"terminalId", "config", "context", "startPayloadData"}));
    EXPECT_TRUE(payload.data["config"].is_null());
    EXPECT_TRUE(payload.data["context"].is_null());

    // The timeout and the PIN go in together as a pair of markers: the first must come out in the
    // payload, the second must not.
    TerminalConfigData config;
    config.sessionTimeoutMinutes = 15;
    config.settingsPin = QStringLiteral("4821");
    ConnectResponse answer;
    answer.config.data = config;
    di<ServiceTerminals>()->setData(answer);
    setContext(R"({"orderOpened": true})");
    payload = screen->onDebugTap();
    EXPECT_EQ(payload.data["terminalId"], di<ServiceTerminals>()->terminalId().toStdString());
    EXPECT_EQ(payload.data["context"]["orderOpened"], true);
    // The whole payload is searched as text, so a PIN nested at any depth, under its own key or
    // another, would be found. The key name is looked for too, since an emptied value would still
    // leave it behind.
    const std::string dumped = payload.data.dump();
    EXPECT_NE(dumped.find("15"), std::string::npos) << dumped;
    EXPECT_EQ(dumped.find("4821"), std::string::npos) << dumped;
    EXPECT_EQ(dumped.find("settings_pin"), std::string::npos) << dumped;
}

TEST_F(ScreenHomeTest, MainLayoutSitsOnTheDesignedScaffold) {
    show();
    const auto design = di<ServiceZorvanDesign>();
    ASSERT_EQ(screen->scaffold()->objectName(), QStringLiteral("HomeScreen_ScaffoldKey"));
    // A set keeps distinct colours, so its size tells whether the scaffold followed the preset.
    // Two are enough for the check below, which lets two of the three presets share a ground.
    QSet<QRgb> backgrounds;
    for (const char* preset : {"basic", "classic", "modern"}) {
        design->setDesignConfigType(QString::fromLatin1(preset));
        // Lets the design change reach the widgets before their colours are read. The left panel
        // paints its own ground, so it must be compared with the scaffold in each preset.
        QCoreApplication::processEvents();
        backgrounds.insert(screen->scaffold()->backgroundColor().rgb());
        EXPECT_EQ(screen->leftPanel()->palette().color(QPalette::Window),
                  screen->scaffold()->backgroundColor());
    }
    EXPECT_GE(backgrounds.size(), 2);
}

TEST_F(ScreenHomeTest, CountersShowTheNextOrderAtOnceAfterTheIdleView) {
    // The place marker %1 stands twice, so one arg(price) sets both price and cost: order(500, 50)
    // is a single dish at 500 with 50 points earned.
    auto order = [](int price, int points) {
        return QStringLiteral(
                   R"({"orderOpened": true, "roundingRule": "Down", "order": {"orderItems": [)"
                   R"({"itemType": 1, "primary": {"name": "Борщ", "quantity": 1, "price": %1, "cost": %1}}],)"
                   R"("loyalty": {"loyaltyEnabled": true, "bonusEarnEnabled": true, "orderPointsEarned": %2}}})")
            .arg(price)
            .arg(points)
            .toUtf8();
    };
    setContext(order(500, 50));
    show();
    root->grab(); // the guest has seen the amounts
    // The same two counters are read to the end of the test, through the empty order and the idle
    // view, so they must be kept and not rebuilt when the view changes.
    WidgetAnimatedCounter* amountDue = screen->order()->summary()->amountDueCounter();
    WidgetAnimatedCounter* bonus = screen->order()->loyalty()->bonusCounter();
    EXPECT_EQ(amountDue->shownValue(), 500);
    EXPECT_EQ(bonus->shownValue(), 50);

    // The closed order's panel goes behind the idle view; the next order is not counted from it.
    setContext(R"({"orderOpened": true, "order": {}})");
    root->grab();
    setContext(kIdle);
    root->grab();
    setContext(order(300, 30));
    // The end value alone would not prove the point, as a count from 500 to 300 gets there too. So
    // the animation must not be running and its start must equal its target.
    for (auto* counter : {amountDue, bonus}) {
        EXPECT_NE(counter->animation().state(), QAbstractAnimation::Running);
        EXPECT_EQ(counter->startValue(), *counter->value());
    }
    EXPECT_EQ(amountDue->shownValue(), 300);
    EXPECT_EQ(bonus->shownValue(), 30);

    // Within an order the amount still counts from the old value.
    root->grab();
    // The grab just before paints 300, so the change to 350 is one the guest can follow and must
    // start from 300.
    setContext(order(350, 35));
    EXPECT_EQ(amountDue->animation().state(), QAbstractAnimation::Running);
    EXPECT_EQ(amountDue->startValue(), 300);
}

TEST_F(ScreenHomeTest, DoubleTapAnywhereOnTheScreenShowsTheServiceButtons) {
    show();
    setContext(R"({"orderOpened": true, "order": {"orderItems": [{"itemType": 1, "primary": {"name": "Борщ",
        "quantity": 1, "price": 10, "cost": 10}}], "loyalty": {"recommendations": [{"name": "Борщ"},
        {"name": "Щи"}]}}})");
    ASSERT_TRUE(screen->isPromoBarShown());
    struct Case {
        const char* where;
        QPoint point;
    };
    // Points are in window coordinates at 1920 by 1080. The left panel ends at x 1013, so 500
    // falls in the left column and 1400 in the order column.
    const Case cases[] = {
        {"loyalty panel", {500, 100}},
        {"promotion bar", {500, 800}},
        {"order list", {1400, 300}},
        {"summary", {1400, 1000}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.where);
        QWidget* target = root->childAt(item.point);
        ASSERT_NE(target, nullptr);
        // The click goes to the deepest widget under the point, in that widget's own coordinates,
        // so a child that keeps the double click to itself would fail here.
        QTest::mouseDClick(target, Qt::LeftButton, {}, target->mapFrom(root.get(), item.point));
        EXPECT_TRUE(screen->showServiceButtons()) << target->metaObject()->className();
        screen->onDoubleTap(); // hides them again
    }
}

// The promotion bar fills the left column under the identity card, and its page stands on the
// bar's bottom edge, on the square screen as on the wide one, under a short card and a tall one.
TEST_F(ScreenHomeTest, PromotionBarFillsTheColumnWithItsPageOnTheBottomEdge) {
    struct Case {
        const char* name;
        QSize size;
        const char* context;
    };
    // Pictures come from a loopback port nobody listens on: the dishes show their placeholders.
    const char* const tall = R"({"orderOpened": true, "order": {"client": {"name": "Анна"},
        "loyalty": {"clientGreetingMessage": "Анна, рады видеть вас снова!", "promotions": [
          {"name": "Акция", "imageUrl": "http://127.0.0.1:9/p.jpg"}], "recommendations": [
          {"name": "Пельмени", "imageUrl": "http://127.0.0.1:9/1.jpg", "price": 450, "weight": 250, "weightType": "г"},
          {"name": "Чай", "imageUrl": "http://127.0.0.1:9/3.jpg", "price": 350, "weight": 500, "weightType": "мл"}]}}})";
    // A known guest without a greeting has the short card.
    const char* const shortCard = R"({"orderOpened": true, "order": {"client": {"name": "Анна"},
        "loyalty": {"promotions": [{"name": "Акция", "imageUrl": "http://127.0.0.1:9/p.jpg"}],
        "recommendations": [{"name": "Пельмени", "price": 450, "weight": 250, "weightType": "г"},
          {"name": "Медовик", "price": 320, "weight": 150, "weightType": "г"},
          {"name": "Морс", "price": 150, "weight": 300, "weightType": "мл"}]}}})";
    const Case cases[] = {
        {"tall card, wide", {1920, 1080}, tall},
        {"tall card, square", {1080, 1080}, tall},
        {"short card, wide", {1920, 1080}, shortCard},
        {"short card, square", {1080, 1080}, shortCard},
    };
    // A new window for each case: no card height or bar page is carried over from the case before.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        show(test.size);
        setContext(test.context);
        QCoreApplication::processEvents();
        root->grab();
        QWidget* panel = screen->leftPanel();
        const QWidget* card = screen->client();
        ASSERT_TRUE(screen->isClientPanelShown());
        // A card of no height would let the spacing check below pass with the bar standing at the
        // top of the column.
        ASSERT_GT(card->height(), 0);
        // Worked out after show(), because ext::h() depends on the display scale, and rounded
        // since widget geometry is in whole pixels.
        const int spacing = qRound(ext::h(20));
        const QRect bar = screen->promoBar()->geometry();
        // Under the card at the normal spacing, down to the column's last gap.
        EXPECT_EQ(bar.top() - (card->geometry().bottom() + 1), spacing);
        // QRect::bottom() is top + height - 1, so one is added to get the edge that the gap is
        // measured from.
        EXPECT_EQ(bar.bottom() + 1, panel->height() - spacing);
        // The page shown stands on the bar's bottom edge.
        const QWidget* page = screen->promoBar()->pageWidget(screen->promoBar()->currentIndex());
        ASSERT_NE(page, nullptr);
        // The point at y = height lies just past the page's last row; mapped into the bar it must
        // equal the bar's height exactly, whatever widgets lie between the two.
        EXPECT_EQ(page->mapTo(screen->promoBar(), QPoint(0, page->height())).y(), bar.height());
        EXPECT_NEAR(page->height(), screen->promoBar()->pageSide(), 1);
    }
}
