// The guest identity cards read from a real context and the real design: card heights, which
// lower text and which columns show, the anonymous card's spans, code and text fitting, and the
// avatar against a real HTTP server.
#include "app/app_translates.h"
#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/libs/zorvan_core/tools/color_contrast.h"
#include "app/services/service_app_context.h"
#include "app/services/service_display_scale.h"
#include "common/app_fixture.h"
#include "common/look_name.h"
#include "common/test_images.h"
#include "fake_backend/fake_backend.h"
#include "support/app/service_registry.h"
#include "support/tools/json_exact.h"
#include "ui/designed/widget_app_divider.h"
#include "views/home/identity_card_style.h"
#include "views/home/widget_anonym.h"
#include "views/home/widget_client.h"
#include "views/home/widget_profile_image.h"
#include "views/widgets/text_cut_report.h"
#include "views/widgets/text_floor.h"
#include "views/widgets/widget_barcode.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTcpServer>
#include <QTest>

namespace {

// The cards are built directly, without a home screen around them. Heights and texts can be read
// straight after setOrder(), while the layout rectangles are read after place(), which gives the
// card its size first.
class IdentityPanelTest : public AppFixture {
protected:
    void setContext(const QString& json) {
        di<ServiceAppContext>()->setContext(AppContext::fromJson(JsonExact::parse(json.toStdString())));
    }
    // An open order with the given client and loyalty members.
    void setOrder(const QString& client, const QString& loyalty) {
        // Both arguments are bare JSON members without braces, which are added here. An empty
        // client leaves the member out altogether, which is how the tests get an anonymous guest,
        // while an empty loyalty still gives an empty object.
        QString order = QStringLiteral(R"("loyalty": {%1})").arg(loyalty);
        if (!client.isEmpty())
            order += QStringLiteral(R"(, "client": {%1})").arg(client);
        setContext(QStringLiteral(R"({"orderOpened": true, "order": {%1}})").arg(order));
    }
    // Does what a parent layout would do: asks for the height at this width, sizes the view, then
    // refreshes it at its final size. A card that wants no height still gets one pixel. It is a
    // template because refresh() is not a QWidget method.
    template <class View> void place(View& view, int width = 600) {
        view.resize(width, std::max(1, view.heightForWidth(width)));
        view.refresh();
    }
};

// Members only, for setOrder() to wrap. The empty imageUrl means there is no picture to load, so
// the placeholder stands in.
const QString kClient = QStringLiteral(R"("name": "Анна", "surname": "Смирнова", "imageUrl": "")");
// This and the promotion below are whole objects, unlike kClient, because they are put inside JSON
// arrays.
const QString kRecommendation = QStringLiteral(R"({"name": "Чай", "price": 100})");
const QString kPromotion = QStringLiteral(R"({"name": "Акция", "imageUrl": ""})");

// The cards group thousands with a no-break space, which looks like a plain one in source.
// Expected texts are written with plain spaces and converted: "1 500" becomes 1, U+00A0, 500.
QString blanksToNbsp(const char* text) {
    return QString::fromUtf8(text).replace(QLatin1Char(' '), QChar(0x00A0));
}

// The picture takes the view's current size, so place() has to come first. The fill is needed
// because a new QImage holds undefined pixels, and the alpha channel is what the corner checks
// read.
QImage grab(QWidget& view) {
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Without the window ground, so that what the view leaves bare stays transparent.
    view.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

} // namespace

TEST_F(IdentityPanelTest, ClientCardHeightAndLowerTextFollowGreetingAndRecommendations) {
    // Put through the same casing helper as the title on the card, so the expectation holds
    // whatever that helper decides for the current text.
    const QString title = toUpperCaseIfDefault(AppTranslates::recommendationsTitle);
    // The card is 100 units high, or 208 once there is a lower text. The greeting is that text by
    // default; the recommendations title replaces it only when there are recommendations and no
    // promotions. Recommendations with promotions but no greeting leave the card short.
    const struct {
        const char* name;
        QString loyalty;
        int height; // reference units; 0 draws nothing
        QString lower;
    } cases[] = {
        {"empty greeting, no recommendations", R"("clientGreetingMessage": "")", 100, {}},
        {"greeting", R"("clientGreetingMessage": "Рады вас видеть")", 208, QStringLiteral("РАДЫ ВАС ВИДЕТЬ")},
        {"recommendations, no promotions",
         QStringLiteral(R"("clientGreetingMessage": "Рады вас видеть", "recommendations": [%1])")
             .arg(kRecommendation),
         208, title},
        {"recommendations and promotions",
         QStringLiteral(
             R"("clientGreetingMessage": "Рады вас видеть", "recommendations": [%1], "promotions": [%2])")
             .arg(kRecommendation, kPromotion),
         208, QStringLiteral("РАДЫ ВАС ВИДЕТЬ")},
        {"recommendations and promotions, no greeting",
         QStringLiteral(R"("recommendations": [%1], "promotions": [%2])").arg(kRecommendation, kPromotion),
         100,
         {}},
        {"promotions only", QStringLiteral(R"("promotions": [%1])").arg(kPromotion), 100, {}},
    };
    // One view for all rows, so a lower text or divider from an earlier row must be gone in the
    // next.
    WidgetClient view;
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        setOrder(kClient, item.loyalty);
        // Asked before place(): the height must follow the context alone, since a parent needs it
        // before the card is laid out.
        EXPECT_EQ(view.heightForWidth(600), qRound(ext::h(item.height)));
        EXPECT_EQ(view.lowerText(), item.lower);
        place(view);
        EXPECT_EQ(view.layout().lower.isEmpty(), item.lower.isEmpty());
        EXPECT_EQ(view.layout().lowerDivider.isEmpty(), item.lower.isEmpty());
    }
}

// Two ways to have no client: no context at all, then an open order with a greeting but no client
// member. The greeting alone must not bring the card up.
TEST_F(IdentityPanelTest, ClientCardDrawsNothingWithoutAClient) {
    WidgetClient view;
    EXPECT_EQ(view.heightForWidth(600), 0);
    setOrder({}, R"("clientGreetingMessage": "Рады вас видеть")");
    EXPECT_EQ(view.heightForWidth(600), 0);
    place(view);
    // isHidden() and not isVisible(): the card itself was not shown here, so isVisible() would be
    // false for any child and prove nothing.
    EXPECT_TRUE(view.profileImage()->isHidden());
}

TEST_F(IdentityPanelTest, PointsColumnShowsTheTotalOnlyWhereTheProgrammeGivesPoints) {
    // bonusEarnEnabled alone decides whether the column is there: 1500 points stay hidden without
    // it, and a total of 0 is shown with it. The available points of 40 must not appear in place
    // of the total.
    const struct {
        const char* loyalty;
        bool shown;
        QString points;
    } cases[] = {
        {R"("bonusEarnEnabled": false, "clientPointsTotal": 1500)", false, {}},
        {R"("bonusEarnEnabled": true, "clientPointsTotal": 0, "clientPointsAvailable": 40)", true, "0"},
        {R"("bonusEarnEnabled": true, "clientPointsTotal": 1500, "clientPointsAvailable": 40)", true,
         blanksToNbsp("1 500")},
        {R"("bonusEarnEnabled": true, "clientPointsTotal": 12345678)", true, blanksToNbsp("12 345 678")},
    };
    WidgetClient view;
    // Needed for the divider count below, as isVisible() is true only when the ancestors are shown
    // as well.
    view.show();
    // The report is shared by all painting in the process; taking it here drops what came before.
    TextCutReport::takeAll();
    for (const auto& item : cases) {
        SCOPED_TRACE(item.loyalty);
        setOrder(kClient, QString::fromUtf8(item.loyalty));
        place(view);
        EXPECT_EQ(view.isPointsShown(), item.shown);
        EXPECT_EQ(view.layout().points.isEmpty(), !item.shown);
        EXPECT_EQ(view.layout().pointsDivider.isEmpty(), !item.shown);
        int visibleDividers = 0;
        // children() also holds objects that are not widgets, so the cast picks out the dividers
        // first. The condition adds 1 for each divider that is visible.
        for (QObject* child : view.children())
            visibleDividers +=
                dynamic_cast<WidgetAppDivider*>(child) && static_cast<QWidget*>(child)->isVisible();
        // The lower divider is not there without a greeting: only the column's.
        EXPECT_EQ(visibleDividers, item.shown ? 1 : 0);
        if (item.shown) {
            EXPECT_EQ(view.pointsText(), item.points);
            // The column has a least width of 100 units even for a lone "0"; half a pixel is
            // allowed for rounding.
            EXPECT_GE(view.layout().points.width(), ext::w(100) - 0.5);
        } else {
            // The name takes the room the column would have had.
            EXPECT_NEAR(view.layout().name.right(), view.width() - ext::w(20), 1);
        }
        // Cuts are reported while painting, so the card is drawn before the report is taken.
        grab(view);
        EXPECT_EQ(TextCutReport::takeAll(), QStringList());
    }
}

TEST_F(IdentityPanelTest, ClientNameIsUpperCasedAndOnlyTheFirstNameShows) {
    // Surname, phone and card number are filled in so that the test would fail if one of them were
    // joined to the name or used instead of it.
    setOrder(QStringLiteral(
                 R"("name": "Анна", "surname": "Смирнова", "phoneNumber": "+7916", "cardNumber": "7788")"),
             {});
    WidgetClient view;
    EXPECT_EQ(view.nameText(), QStringLiteral("АННА"));
}

TEST_F(IdentityPanelTest, ClientCardIsRoundedOnThePresetCardColourWithARoundAvatar) {
    setOrder(kClient, R"("clientGreetingMessage": "Рады вас видеть", "bonusEarnEnabled": true)");
    for (const char* preset : {"basic", "classic", "modern"}) {
        SCOPED_TRACE(preset);
        di<ServiceZorvanDesign>()->setDesignConfigType(QString::fromLatin1(preset));
        // Built after the preset is set, so the card is styled by it from the start.
        WidgetClient view;
        view.show();
        place(view);
        const QImage image = grab(view);
        // Halfway across and three pixels above the bottom edge: inside the card and clear of its
        // rounded corners.
        EXPECT_EQ(image.pixelColor(view.width() / 2, view.height() - 3), IdentityCard::cardColor());
        // Rounded corners leave the corner pixel bare.
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
        // The avatar box's corner is cut away by the circle; its middle is drawn.
        const QRect avatar = view.layout().avatar.toAlignedRect();
        // One pixel in from the corner of the box is still outside the circle, so the card colour
        // must show there, while the centre must differ from it.
        EXPECT_EQ(image.pixelColor(avatar.topLeft() + QPoint(1, 1)), IdentityCard::cardColor());
        EXPECT_NE(image.pixelColor(avatar.center()), IdentityCard::cardColor());
        EXPECT_TRUE(view.profileImage()->isPlaceholderShown());
    }
}

TEST_F(IdentityPanelTest, AnonymousCardIsDrawnOnlyWithAContextAndSomeText) {
    WidgetAnonym view;
    EXPECT_EQ(view.heightForWidth(600), 0) << "no context";
    // One of the two texts is enough for the full height, and the code data alone is not. The
    // height has no middle value: a card with one text is as tall as one with both.
    const struct {
        const char* context;
        int height;
    } cases[] = {
        {R"({"orderOpened": false})", 0},
        {R"({"orderOpened": true, "order": {"loyalty": {"anonymousQrData": "x"}}})", 0},
        {R"({"orderOpened": true, "order": {"loyalty": {"anonymousGreetingText": "Привет"}}})", 208},
        {R"({"orderOpened": true, "order": {"loyalty": {"anonymousLoyaltyText": "500 баллов"}}})", 208},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.context);
        setContext(QString::fromUtf8(item.context));
        EXPECT_EQ(view.heightForWidth(600), qRound(ext::h(item.height)));
    }
}

TEST_F(IdentityPanelTest, LoyaltyTextIsCutAtEveryRunOfDigits) {
    using Span = WidgetAnonym::Span;
    // The flag marks digits. Runs alternate, nothing is dropped, and the spans joined together
    // give the text back. Only digits are flagged: in "5%" the sign goes to the plain span, and
    // the blank in "1 500" splits it into two numbers with a plain span between. An empty text
    // gives no spans.
    const struct {
        const char* text;
        QList<Span> spans;
    } cases[] = {
        {"", {}},
        {"Копите баллы", {{"Копите баллы", false}}},
        {"500 баллов за 10 заказов",
         {{"500", true}, {" баллов за ", false}, {"10", true}, {" заказов", false}}},
        {"Скидка 5%", {{"Скидка ", false}, {"5", true}, {"%", false}}},
        {"2024", {{"2024", true}}},
        {"1 500 баллов", {{"1", true}, {" ", false}, {"500", true}, {" баллов", false}}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(WidgetAnonym::loyaltySpans(QString::fromUtf8(item.text)), item.spans);
    }
}

TEST_F(IdentityPanelTest, QrCodeShowsOnlyWithDataAndOtherwiseTheTextsTakeTheFullWidth) {
    WidgetAnonym view;
    view.show();
    setOrder({}, R"("anonymousGreetingText": "Копите баллы", "anonymousLoyaltyText": "Получите 300 баллов",
                    "anonymousQrData": "https://example.test/join")");
    place(view);
    ASSERT_TRUE(view.isBarcodeShown());
    EXPECT_EQ(view.barcode()->data(), QStringLiteral("https://example.test/join"));
    // Having the data is not enough: the code must also have been built from it, or the card would
    // keep an empty square.
    ASSERT_TRUE(view.barcode()->drawing().has_value());
    // The layout rectangle has fractions; the child widget gets the smallest whole-pixel rectangle
    // that holds it.
    EXPECT_EQ(view.barcode()->geometry(), view.barcodeRect().toAlignedRect());
    EXPECT_NEAR(view.textRect().right(), view.barcodeRect().left() - ext::w(20), 0.01);
    EXPECT_NEAR(view.barcodeRect().width(), ext::f(168), 0.01);

    // The same card loses its code. It keeps its size, so refresh() is enough, and the text must
    // take back the room the code had.
    setOrder({}, R"("anonymousGreetingText": "Копите баллы", "anonymousLoyaltyText": "Получите 300 баллов")");
    view.refresh();
    EXPECT_FALSE(view.isBarcodeShown());
    EXPECT_TRUE(view.barcodeRect().isEmpty());
    EXPECT_NEAR(view.textRect().width(), view.width() - 2 * ext::w(20), 0.01);
}

TEST_F(IdentityPanelTest, AnonymousTextsShrinkToFitAndAreNeverCutSilently) {
    const QString greeting = QStringLiteral("Копите баллы с каждого заказа");
    const QString longText =
        QStringLiteral("Отсканируйте код и получите 300 приветственных баллов, а за каждый "
                       "десятый заказ ещё 500 баллов и десерт в подарок");
    // Two sizes far apart, so that a common upper limit touches the 60 long before it touches the
    // greeting.
    QList<IdentityCard::Paragraph> paragraphs = {
        {sharedStyleMedium20(), {{greeting, Qt::black}}},
        {sharedStyleMedium20().withSize(60), {{longText, Qt::black}}},
    };
    // The pixels are not looked at, only the returned sizes and the report, so the image is left
    // unfilled. The painter is declared after the image and so ends before it, as QPainter needs.
    QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    TextCutReport::takeAll();

    // Room enough: drawn as styled.
    EXPECT_DOUBLE_EQ(IdentityCard::paintFitted(painter, {paragraphs.first()}, 10, {0, 0, 400, 200}, "fit"),
                     sharedStyleMedium20().size.value());
    // Too little room: the large text gives way first, and the result is whole.
    const double cap = IdentityCard::paintFitted(painter, paragraphs, 10, {0, 0, 300, 150}, "shrink");
    // The returned value is the size limit in force. Below 60 the long text has been reduced; 10,
    // the smallest size passed in, is the bound it may not go under.
    EXPECT_LT(cap, 60);
    EXPECT_GE(cap, 10);
    EXPECT_EQ(TextCutReport::takeAll(), QStringList());
    // No size fits: reported, not cut in silence.
    IdentityCard::paintFitted(painter, paragraphs, 10, {0, 0, 60, 20}, "tiny");
    const QStringList cuts = TextCutReport::takeAll();
    // Stops here if the list is empty, because first() on an empty list is undefined. The last
    // argument of paintFitted() is the label that the report line starts with.
    ASSERT_FALSE(cuts.isEmpty());
    EXPECT_TRUE(cuts.first().startsWith(QStringLiteral("tiny")));
}

TEST_F(IdentityPanelTest, LoyaltyTextDigitsAreDrawnInThePresetAccentMendedOnlyWhereItCannotBeRead) {
    // Digits only, so the whole text is one highlighted span and the accent is the one text colour
    // to look for.
    setOrder({}, R"("anonymousLoyaltyText": "000")");
    // The preset's accent on its card: as designed where it reads at 3:1, otherwise its lightness
    // moved to 3:1 (the loyalty text is large).
    const struct {
        const char* preset;
        const char* theme;
        QColor accent;
        bool mended;
    } cases[] = {
        {"basic", "light", QColor("#FF1E1E"), false},   {"basic", "dark", QColor("#FF4040"), false},
        {"classic", "light", QColor("#977C2C"), false}, {"classic", "dark", QColor("#D1B155"), true},
        {"modern", "light", QColor("#FF6060"), true},   {"modern", "dark", QColor("#490606"), true},
    };
    // Preset and theme are both set before the style is read, as current() answers for the design
    // in force at that moment.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + " " + c.theme);
        di<ServiceZorvanDesign>()->setDesignConfigType(QString::fromLatin1(c.preset));
        di<ServiceZorvanDesign>()->setDesignConfigColor(QString::fromLatin1(c.theme));
        const QColor accent = IdentityCardStyle::current().highlightColor;
        const QColor card = IdentityCardStyle::current().cardColor;
        if (c.mended) {
            // A mended accent has to be needed and small: the designed colour is under 3:1, the
            // new one lands between 3.0 and 3.2, and the hue moves by at most 0.02 of the circle,
            // about 7 degrees, so it is still the same colour to the eye.
            EXPECT_LT(ColorContrast::ratio(c.accent, card), 3.0);
            EXPECT_GE(ColorContrast::ratio(accent, card), 3.0);
            EXPECT_LT(ColorContrast::ratio(accent, card), 3.2);
            EXPECT_NEAR(accent.hslHueF(), c.accent.hslHueF(), 0.02);
        } else {
            // Compared exactly: an accent that reads well enough must not be touched at all.
            EXPECT_EQ(accent.rgb(), c.accent.rgb());
        }
        WidgetAnonym view;
        view.show();
        place(view);
        const QImage image = grab(view);
        int drawn = 0;
        // Counts pixels of exactly the accent. Smoothed glyph edges are blends and do not count,
        // so 50 asks for solid strokes and not a stray match.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                drawn += image.pixelColor(x, y) == accent;
        EXPECT_GT(drawn, 50);
    }
}

TEST_F(IdentityPanelTest, PlaceholderFollowsTheBrandsAvatarSettings) {
    const struct {
        const char* name;
        // Unset and set are different states here, which is why these are optionals and not empty
        // strings.
        std::optional<QString> female, male, neutral;
        bool tinted;
        QString location;
    } cases[] = {
        {"none set", {}, {}, {}, true, {}},
        {"neutral",
         {},
         {},
         QStringLiteral("https://cdn.test/brand/avatar_neutral.svg"),
         false,
         QStringLiteral("assets/images/avatar_neutral.svg")},
        {"neutral bitmap",
         QStringLiteral("f.png"),
         {},
         QStringLiteral("/img/neutral.png"),
         false,
         QStringLiteral("assets/images/neutral.png")},
        {"female only",
         QStringLiteral("https://cdn.test/f.png"),
         {},
         {},
         false,
         QStringLiteral("assets/images/profile_male.svg")},
        {"male only",
         {},
         QStringLiteral("m.svg"),
         {},
         false,
         QStringLiteral("assets/images/profile_male.svg")},
    };
    // Only the file name of a neutral address is kept and looked up among the bundled pictures: a
    // path ending in avatar_neutral.svg gives assets/images/avatar_neutral.svg. Neutral wins when
    // a female picture is set too. With no neutral one, either of the others leads to the same
    // profile_male.svg, whatever its own name. The tint is used only when none is set.
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        DesignConfig design;
        design.avatarPlaceholderFemale = item.female;
        design.avatarPlaceholderMale = item.male;
        design.avatarPlaceholderNeutral = item.neutral;
        const auto placeholder = WidgetProfileImage::placeholderFor(design);
        EXPECT_EQ(placeholder.tinted, item.tinted);
        // An empty location in the table stands for no picture source at all, so the fields below
        // are read only when there is one.
        EXPECT_EQ(placeholder.source.has_value(), !item.location.isEmpty());
        if (placeholder.source) {
            EXPECT_FALSE(placeholder.source->isNetwork);
            EXPECT_EQ(placeholder.source->location, item.location);
        }
    }
}

TEST_F(IdentityPanelTest, AvatarIsLoadedFromTheClientsAddressAndFailuresShowThePlaceholder) {
    FakeBackend backend;
    // start() returns 0 on failure, and without the server the first two cases would mean nothing.
    ASSERT_NE(backend.start(), 0);
    const QByteArray png = test::solidPng(Qt::red, {40, 40});
    backend.addRule(
        {QStringLiteral("GET"), QRegularExpression("^/avatar\\.png$"), {200, png, "image/png", 0}, -1});
    backend.addRule(
        {QStringLiteral("GET"), QRegularExpression("^/missing\\.png$"), {404, "no", "text/plain", 0}, -1});
    // A port with nothing listening.
    QTcpServer closed;
    // Listening without a port number lets the system pick a free one. It is read before close(),
    // because serverPort() is 0 once the server has stopped, and after close() a connection to it
    // is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 closedPort = closed.serverPort();
    closed.close();

    const struct {
        const char* name;
        QString url;
        bool image;
    } cases[] = {
        {"served", backend.baseUrl() + "/avatar.png", true},
        {"404", backend.baseUrl() + "/missing.png", false},
        {"refused", QStringLiteral("http://127.0.0.1:%1/avatar.png").arg(closedPort), false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        setOrder(QStringLiteral(R"("name": "Анна", "imageUrl": "%1")").arg(item.url), {});
        // Declared before the view, which is its child on the stack: the view is then destroyed
        // first and leaves the parent. In the other order the parent would delete an object it
        // does not own.
        QWidget holder;
        holder.resize(50, 50);
        WidgetProfileImage view(QSizeF(50, 50), 0, &holder);
        holder.show();
        view.refresh();
        EXPECT_EQ(view.imageUrl(), item.url);
        if (item.image) {
            // The picture arrives through the event loop, so the test must wait and not just look;
            // the limit is only reached on failure.
            ASSERT_TRUE(QTest::qWaitFor([&] { return view.isImageShown(); }, 10000));
            EXPECT_FALSE(view.isPlaceholderShown());
            const QImage image = grab(holder);
            // The served picture is plain red, so the middle tells it from the placeholder, and
            // the transparent corner shows that the circle also clips loaded pictures.
            EXPECT_EQ(image.pixelColor(25, 25), QColor(Qt::red));
            EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0) << "clipped to a circle";
        } else {
            // Waits for the log line with this very address, so the state is read after the
            // failure was handled and not while the request is still open.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return logged(QStringLiteral("Avatar not loaded url[") + item.url); }, 10000));
            EXPECT_FALSE(view.isImageShown());
            EXPECT_TRUE(view.isPlaceholderShown());
        }
    }
}

namespace {

const char* const kIdentityPresets[] = {"basic", "classic", "modern"};
// The screens, with the identity card's width there.
const struct Screen {
    QSize size;
    int cardWidth;
} kScreens[] = {{{1920, 1080}, 975}, {{1080, 1080}, 484}};

} // namespace

TEST_F(IdentityPanelTest, ClientNameIsOneLineInTheCardsStyleCutWithAnEllipsis) {
    // Runs from four letters to a name of four parts, so that some fit and at least one does not,
    // whatever the preset and screen.
    const QString names[] = {
        QStringLiteral("Анна"),       QStringLiteral("Ольга"),
        QStringLiteral("Александра"), QStringLiteral("Константин"),
        QStringLiteral("Анна-Мария"), QStringLiteral("Александра-Виктория-Константиновна-Преображенская"),
    };
    // Both counters must end above zero. The loop accepts either outcome for a name, so without
    // them the test could pass with one of its branches never run.
    int whole = 0;
    int cut = 0;
    for (const char* preset : kIdentityPresets) {
        di<ServiceZorvanDesign>()->setDesignConfigType(QString::fromLatin1(preset));
        for (const Screen& screen : kScreens) {
            // Set before the card is built, because its sizes are scaled from the screen; a scale
            // left from the previous screen would give the wrong room for the name.
            di<ServiceDisplayScale>()->init(QSizeF(screen.size), 1.0);
            for (const QString& name : names) {
                SCOPED_TRACE(test::lookName(preset, screen.size) + " " + QString(name).toStdString());
                // The points column is switched on to narrow the name, which is the tighter case.
                setOrder(QStringLiteral(R"("name": "%1", "imageUrl": "")").arg(name),
                         R"("bonusEarnEnabled": true, "clientPointsTotal": 12450)");
                WidgetClient view;
                place(view, screen.cardWidth);
                const TextStyle styled = IdentityCardStyle::current().valueStyle;
                // A long name is shortened and not shrunk, so the font must be the styled one for
                // the longest name as well.
                EXPECT_EQ(view.nameStyle().toFont(), styled.toFont()) << "never made smaller";
                const QFontMetricsF metrics(styled.toFont());
                const double width = view.layout().name.width();
                // The expected outcome is measured here with the card's own font and not listed by
                // name, so it holds for other fonts and presets. A name that fits must be shown
                // untouched.
                if (metrics.horizontalAdvance(view.nameText()) <= width) {
                    ++whole;
                    EXPECT_EQ(view.shownName(), view.nameText());
                } else {
                    ++cut;
                    EXPECT_TRUE(view.shownName().endsWith(QChar(0x2026)));
                    // The ellipsis is part of the measured text: the cut name together with it has
                    // to fit, give or take half a pixel.
                    EXPECT_LE(metrics.horizontalAdvance(view.shownName()), width + 0.5);
                }
            }
        }
    }
    EXPECT_GT(whole, 0);
    EXPECT_GT(cut, 0);
}

TEST_F(IdentityPanelTest, InvitationTextsStayAtTheReadingFloorAndWhole) {
    for (const char* preset : kIdentityPresets) {
        di<ServiceZorvanDesign>()->setDesignConfigType(QString::fromLatin1(preset));
        for (const Screen& screen : kScreens) {
            SCOPED_TRACE(test::lookName(preset, screen.size));
            // The scale comes before the card is built and placed, for its text sizes and its box
            // both follow from it.
            di<ServiceDisplayScale>()->init(QSizeF(screen.size), 1.0);
            setOrder({}, R"("anonymousGreetingText": "Копите баллы с каждого заказа!",
                            "anonymousLoyaltyText": "Отсканируйте QR-код и получите 300 приветственных баллов",
                            "anonymousQrData": "https://example.org/join")");
            WidgetAnonym view;
            place(view, screen.cardWidth);
            // Drops older entries, so that the check after grab() speaks of this card alone.
            TextCutReport::takeAll();
            grab(view);
            EXPECT_EQ(TextCutReport::takeAll(), QStringList());
            const QList<QFont> fonts = view.textFonts();
            // One font for each of the two texts; a missing one would leave the loop with less to
            // check.
            ASSERT_EQ(fonts.size(), 2);
            // Each font may shrink until its capitals are 12 pixels high, with 0.01 allowed for
            // rounding. Stretch is checked only where one is set: QFont::AnyStretch is 0, which
            // would fail a plain comparison with 80 although the face is not squeezed.
            for (const QFont& font : fonts) {
                const QFontMetricsF metrics(font);
                EXPECT_GE(metrics.capHeight(), 12 - 0.01);
                // Close to the floor a face is not squeezed so far that Q reads as O.
                if (metrics.capHeight() < 24 && font.stretch() != QFont::AnyStretch)
                    EXPECT_GE(font.stretch(), 80) << metrics.capHeight();
            }
        }
    }
}
