// The brand welcome in the home screen's left panel: when it shows, what it shows (the terminal's
// greeting and logo, or the build configuration's brand), its logo from a real HTTP server on
// this machine, and that its text stays legible and whole in every preset.
#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/services/service_zorvan_build_config.h"
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/services/service_app_context.h"
#include "common/app_fixture.h"
#include "common/test_images.h"
#include "fake_backend/fake_backend.h"
#include "startup/root_view.h"
#include "support/app/service_registry.h"
#include "support/tools/json_exact.h"
#include "views/home/screen_home.h"
#include "views/home/widget_welcome.h"
#include "views/order/widget_order_item.h"
#include "views/widgets/text_cut_report.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

namespace {

// One flat fill makes a single sampled pixel enough to tell whether the logo was painted. The
// comparisons are exact, so the picture is served as PNG, which keeps colours unchanged.
const QColor kLogoColor(0x20, 0x80, 0xE0);

// Drives the whole window rather than the welcome alone: a test calls show() to build a RootView,
// then setContext() to push JSON through ServiceAppContext, and reads the result from the screen.
// show() has to come first, since screen is null until then.
class WidgetWelcomeTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        images.addRule({{},
                        QRegularExpression(QStringLiteral("^/logo\\.png$")),
                        {200, test::solidPng(kLogoColor, {200, 100}), "image/png"},
                        -1});
        images.addRule(
            {{}, QRegularExpression(QStringLiteral("^/missing\\.png$")), {404, "no", "text/plain"}, -1});
        // The last flag keeps this reply back, so the logo stays in its loading state until
        // releaseHeld() is called in TearDown.
        images.addRule({{},
                        QRegularExpression(QStringLiteral("^/slow\\.png$")),
                        {200, {}, "image/png", 0, false, true},
                        -1});
        // start() gives the port that url() builds on, and 0 means the server did not start. The
        // assertion then ends the set-up, as no logo address would work.
        port = images.start();
        ASSERT_NE(port, 0);
        // This title is what the fallback cases expect, in capitals, when the context offers
        // neither a text nor a logo that loads.
        di<ServiceZorvanBuildConfig>()->setBuildConfig(BuildConfig::fromJson(
            {{"general_config", {{"title", "Тёплый очаг"}, {"config", {{"preset", "basic"}}}}}}));
    }
    void TearDown() override {
        // The window goes first, so no view is left to receive the held reply released next. The
        // base class tears down last, after the views that use its services.
        root.reset();
        images.releaseHeld();
        AppFixture::TearDown();
    }

    // Takes the path without its leading slash, which the format adds: "logo.png" is requested as
    // "/logo.png" and so matches the anchored rule.
    QString url(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(path);
    }

    // May be called again within a test. The new window is built before the assignment destroys
    // the old one, and screen is refreshed here, so pointers taken from an earlier window must not
    // be used afterwards.
    void show(QSize size = {1920, 1080}) {
        root = std::make_unique<RootView>();
        root->resize(size);
        root->show();
        screen = root->screenHome();
    }
    void setContext(const QString& json) {
        // A new context replaces the old one whole, so nothing carries over from the previous
        // case. Pending events are run before returning so that queued updates reach the screen
        // before the checks.
        di<ServiceAppContext>()->setContext(AppContext::fromJson(JsonExact::parse(json.toStdString())));
        QCoreApplication::processEvents();
    }

    FakeBackend images;
    quint16 port = 0;
    std::unique_ptr<RootView> root;
    // Borrowed from root and valid only as long as that window lives.
    ScreenHome* screen = nullptr;
};

// The colour most of the logo's place is painted in.
QColor centreColour(const QImage& image, const QRectF& box) {
    return image.pixelColor(box.center().toPoint());
}

} // namespace

TEST_F(WidgetWelcomeTest, ShowsOnlyWhereTheLeftPanelWouldBeEmpty) {
    show();
    struct Case {
        const char* name;
        QString context;
        bool shown;
    };
    // An open order alone does not hide the welcome: one with just a number still shows it. A
    // client name, an anonymous greeting, a recommendation or a promotion is each enough to hide
    // it.
    const Case cases[] = {
        {"no order", R"({"orderOpened": false, "greetingText": "Добро пожаловать"})", true},
        {"no context members at all", R"({})", true},
        {"an open order without loyalty content", R"({"orderOpened": true, "order": {"number": "1"}})", true},
        {"a known guest", R"({"orderOpened": true, "order": {"client": {"name": "Анна"}}})", false},
        {"an anonymous invitation",
         R"({"orderOpened": true, "order": {"loyalty": {"anonymousGreetingText": "Вступайте"}}})", false},
        {"recommendations",
         R"({"orderOpened": true, "order": {"loyalty": {"recommendations": [{"name": "Борщ"}]}}})", false},
        {"promotions",
         R"({"orderOpened": true, "order": {"loyalty": {"promotions": [{"name": "2+1", "imageUrl": "u"}]}}})",
         false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        setContext(test.context);
        // The mode is the same in every case, so the welcome comes and goes inside the main mode,
        // not through a change of mode.
        EXPECT_EQ(screen->mode(), ScreenHome::Mode::Main);
        EXPECT_EQ(screen->isWelcomeShown(), test.shown);
        if (test.shown) {
            // It has the left panel to itself.
            const QRect place = screen->welcome()->geometry();
            EXPECT_GT(place.height(), screen->leftPanel()->height() * 0.9);
            EXPECT_LE(place.right(), screen->leftPanel()->width());
        }
    }
}

TEST_F(WidgetWelcomeTest, ShowsTheTerminalsGreetingOrElseTheBrand) {
    struct Case {
        const char* name;
        QString text;     // greetingText; null for none
        const char* logo; // path on the picture server; nullptr for none
        QString shownText;
        bool logoShown;
        // Separate from logoShown because a loading logo has a place but no picture: slow.png
        // expects false here for the picture and true for the place.
        bool logoPlaceKept;
        bool fromBuildConfig;
    };
    const Case cases[] = {
        {"greeting text and logo", QStringLiteral("Добро пожаловать"), "logo.png",
         QStringLiteral("ДОБРО ПОЖАЛОВАТЬ"), true, true, false},
        {"only the text", QStringLiteral("Добро пожаловать"), nullptr, QStringLiteral("ДОБРО ПОЖАЛОВАТЬ"),
         false, false, false},
        {"only the logo", QString(), "logo.png", QString(), true, true, false},
        {"a logo that fails gives its place up", QStringLiteral("Привет"), "missing.png",
         QStringLiteral("ПРИВЕТ"), false, false, false},
        {"a logo still loading keeps its place", QStringLiteral("Привет"), "slow.png",
         QStringLiteral("ПРИВЕТ"), false, true, false},
        {"neither: the brand's title", QString(), nullptr, QStringLiteral("ТЁПЛЫЙ ОЧАГ"), false, false, true},
        {"a lone logo that fails: the brand's title", QString(), "missing.png", QStringLiteral("ТЁПЛЫЙ ОЧАГ"),
         false, false, true},
    };
    show();
    // One window takes all the cases in turn, so each also shows that the text and logo of the
    // case before are gone.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The object is left open here and closed when it is passed on. Texts go in unescaped, so
        // a case must not contain quotes or backslashes.
        QString context = QStringLiteral(R"({"orderOpened": false)");
        // A null text leaves the member out altogether, which is different from sending an empty
        // greeting.
        if (!test.text.isNull())
            context += QStringLiteral(R"(, "greetingText": "%1")").arg(test.text);
        if (test.logo)
            context += QStringLiteral(R"(, "greetingLogoImage": "%1")").arg(url(test.logo));
        setContext(context + "}");
        ASSERT_TRUE(screen->isWelcomeShown());
        WidgetWelcome* welcome = screen->welcome();
        // Waiting for slow.png to finish would only use up the 5000 ms, as its reply is held. That
        // case and those without a logo get a fixed 100 ms instead.
        if (test.logo && std::string(test.logo) != "slow.png")
            EXPECT_TRUE(QTest::qWaitFor([&] { return !welcome->isLogoLoading(); }, 5000));
        else
            QTest::qWait(100);
        EXPECT_EQ(welcome->content().text, test.shownText);
        EXPECT_EQ(welcome->content().fromBuildConfig, test.fromBuildConfig);
        EXPECT_EQ(welcome->isLogoShown(), test.logoShown);
        const WidgetWelcome::Layout parts = welcome->layout();
        EXPECT_EQ(!parts.logo.isEmpty(), test.logoPlaceKept);
        EXPECT_EQ(parts.text.isEmpty(), test.shownText.isEmpty());

        // The pair stands centred in the panel, the logo above the text.
        const QRectF all = parts.logo.isEmpty() ? parts.text : parts.logo.united(parts.text);
        // The centre is taken over both parts together: in a panel 1000 high, it must lie between
        // 498 and 502.
        EXPECT_NEAR(all.center().y(), welcome->height() / 2.0, 2);
        if (!parts.logo.isEmpty() && !parts.text.isEmpty())
            EXPECT_LT(parts.logo.bottom(), parts.text.top());

        const QImage image = welcome->grab().toImage();
        if (test.logoShown) {
            // Kept in proportion (2:1) and drawn.
            EXPECT_NEAR(parts.logo.width() / parts.logo.height(), 2.0, 0.05);
            EXPECT_EQ(centreColour(image, parts.logo), kLogoColor);
        } else if (!parts.logo.isEmpty()) {
            EXPECT_NE(centreColour(image, parts.logo), kLogoColor); // nothing drawn while it loads
        }
    }
}

// At the wide screen in every preset the greeting is set large in the brand's display style, in the
// preset's text colour; a long greeting wraps and stays whole.
TEST_F(WidgetWelcomeTest, TextIsLegibleAndWholeInEveryPreset) {
    const QString longText =
        QStringLiteral("Добро пожаловать в «Тёплый очаг»! Сегодня в меню сезонные супы, домашние пельмени и "
                       "облепиховый чай с имбирём — спросите официанта о блюде дня");
    struct Case {
        const char* preset;
        QSize size;
    };
    const Case cases[] = {{"basic", {1920, 1080}}, {"classic", {1920, 1080}}, {"modern", {1920, 1080}},
                          {"basic", {1080, 1080}}, {"classic", {1080, 1080}}, {"modern", {1080, 1080}}};
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.preset) + " " + std::to_string(test.size.width()));
        // Set before show(), so each window is built under the preset it is checked in.
        di<ServiceZorvanDesign>()->setDesignConfigType(QString::fromLatin1(test.preset));
        show(test.size);
        for (const QString& text : {QStringLiteral("Добро пожаловать"), longText}) {
            setContext(QStringLiteral(R"({"orderOpened": false, "greetingText": "%1"})").arg(text));
            ASSERT_TRUE(screen->isWelcomeShown());
            WidgetWelcome* welcome = screen->welcome();
            // Empties the report of cuts noted while the window was shown or in earlier cases, so
            // the check below sees only those from the grab.
            TextCutReport::takeAll();
            const QImage image = welcome->grab().toImage();
            EXPECT_TRUE(TextCutReport::takeAll().isEmpty());
            const WidgetWelcome::Layout parts = welcome->layout();
            EXPECT_GE(QFontMetricsF(parts.font).capHeight(), 12.0);
            EXPECT_TRUE(QRectF(welcome->rect()).contains(parts.text));
            // Half a pixel of slack allows for fractional text widths.
            EXPECT_LE(parts.textSize.width(), parts.textBox.width() + 0.5);
            // Rounded because the height need not be an exact multiple of the spacing: 118 at a
            // spacing of 40 is 2.95, so 3 lines.
            const int lines = qRound(parts.text.height() / QFontMetricsF(parts.font).lineSpacing());
            if (text == longText)
                EXPECT_GT(lines, 1); // wrapped, not cut
            // Written in the order's text colour, straight on the page ground.
            const QColor ink = OrderItemStyle::current().textColor;
            // One pixel of the exact ink colour is enough. Smoothed glyph edges blend with the
            // ground, so only the solid inside of a stroke can match; the flag ends both loops at
            // the first hit.
            bool inked = false;
            for (int y = int(parts.text.top()); y < int(parts.text.bottom()) && !inked; ++y)
                for (int x = int(parts.text.left()); x < int(parts.text.right()) && !inked; ++x)
                    inked = image.pixelColor(x, y).rgb() == ink.rgb();
            EXPECT_TRUE(inked);
        }
    }
}
