// Recommendation cards with the real design and dish images served from 127.0.0.1: the card colour
// for every "background_dish" value (and the photo's corner once it loads), texts and their
// colours, the placeholder of a missing photo, and the name size shared by the cards of one bar.
#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/brand_fixture.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/libs/zorvan_core/tools/color_contrast.h"
#include "app/models/events.h"
#include "app/services/service_dish_images.h"
#include "app/services/service_display_scale.h"
#include "common/look_name.h"
#include "common/test_images.h"
#include "fake_backend/fake_backend.h"
#include "support/tools/tools_event_bus.h"
#include "views/recommendation/dish_name_size_group.h"
#include "views/recommendation/widget_recommendation.h"
#include "views/widgets/text_floor.h"

#include <QBuffer>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QTest>

using Json = nlohmann::ordered_json;

namespace {

// Painted into the bottom row of the test photo and nowhere else in it, so a card that takes this
// colour must have read it from there.
const QColor kCorner(30, 120, 60);
// Named because in a literal it would look just like an ordinary space, and the expected texts
// differ in exactly that.
const QChar kNbsp(0x00A0);

// A 60 by 40 photo in one colour with its last row, y = 39, in kCorner. The row is painted across
// its full width, so the colour comes out the same whichever column of it is sampled.
QByteArray dishPng() {
    QImage image(60, 40, QImage::Format_ARGB32);
    image.fill(QColor(200, 80, 40));
    for (int x = 0; x < 60; ++x)
        image.setPixelColor(x, 39, kCorner);
    return test::encode(image);
}

// Price and weight are JSON text that is parsed here, so "0.5" reaches the model as a number and
// not as a string; text that is not valid JSON throws. An empty imageUrl makes a dish without a
// photo.
Recommendation dish(const QString& name, const QString& imageUrl, const char* price = "1990",
                    const char* weight = "250", const char* weightType = "г") {
    return Recommendation::fromJson(Json{{"name", name.toStdString()},
                                         {"imageUrl", imageUrl.toStdString()},
                                         {"price", Json::parse(price)},
                                         {"weight", Json::parse(weight)},
                                         {"weightType", weightType}});
}

// Adds a local image server and the capitals provider to the brand fixture. GoogleTest builds a
// new fixture object for each test, so the backend's request counts start from nothing every time.
class WidgetRecommendationTest : public BrandFixture {
protected:
    // The base fixture comes first and the backend must be running before a test asks for url().
    // The two rules give the tests one photo that loads and one that fails with 404.
    void SetUp() override {
        BrandFixture::SetUp();
        ASSERT_NE(backend.start(), 0);
        backend.addRule(
            {QStringLiteral("GET"), QRegularExpression("^/dish.png$"), {200, dishPng(), "image/png"}, -1});
        backend.addRule(
            {QStringLiteral("GET"), QRegularExpression("^/gone.png$"), {404, "no", "text/plain"}, -1});
        // As the start sequence installs it: capitals follow the design's "caps".
        ext::setDefaultUpperCaseProvider([] { return di<ServiceZorvanDesign>()->isDefaultUpperCase(); });
    }
    // The provider looks up the design service whenever it is called, so it is removed before the
    // base fixture is torn down.
    void TearDown() override {
        ext::setDefaultUpperCaseProvider({});
        BrandFixture::TearDown();
    }
    QString url(const QString& path) const { return backend.baseUrl() + path; }

    // A card shown at the given width, its photo settled.
    std::unique_ptr<WidgetRecommendation> show(Recommendation recommendation, bool single = false,
                                               std::shared_ptr<DishNameSizeGroup> group = {},
                                               int width = 176) {
        // Returns without waiting for the photo. Tests that depend on the outcome call settle()
        // next, and the corner colour test reads the loading state in between.
        auto card =
            std::make_unique<WidgetRecommendation>(std::move(recommendation), single, std::move(group));
        // The height follows from the width through the card's own rule, so 176 gives a card of
        // 176 by 225.
        card->resize(width, card->heightForWidth(width));
        card->show();
        return card;
    }
    // Runs the event loop until the photo has loaded, failed or proved absent. It returns false
    // when qWaitFor times out, so callers assert the result before they look at the card.
    static bool settle(WidgetRecommendation& card) {
        return QTest::qWaitFor([&] { return !card.isLoading(); });
    }

    FakeBackend backend;
};

} // namespace

TEST_F(WidgetRecommendationTest, FormsKeepTheirProportions) {
    const WidgetRecommendation grid(dish("Суп", {}), false, {});
    const WidgetRecommendation single(dish("Суп", {}), true, {});
    // The ratio is width over height and differs slightly between the grid form and the single
    // one.
    EXPECT_NEAR(grid.aspectRatio(), 0.7822, 1e-4);
    EXPECT_NEAR(single.aspectRatio(), 0.7792, 1e-4);
    // 176 / 0.7822 is about 225.0 and 427 / 0.7792 about 548.0, which ties the height rule to the
    // ratios above.
    EXPECT_EQ(grid.heightForWidth(176), 225);
    EXPECT_EQ(single.heightForWidth(427), 548);
    EXPECT_TRUE(grid.hasHeightForWidth());
}

// The card is built before either design is applied, so the radius has to follow the design in
// force when it is asked for. Modern gives 15 by itself and "rounded_card" overrides it.
TEST_F(WidgetRecommendationTest, CornerRadiusIsTheBrandsUnscaled) {
    const WidgetRecommendation card(dish("Суп", {}), false, {});
    applyDesign({{"preset", "modern"}});
    EXPECT_EQ(card.cornerRadius(), 15);
    applyDesign({{"preset", "modern"}, {"rounded_card", 4}});
    EXPECT_EQ(card.cornerRadius(), 4);
}

// Each row applies its design, shows a new card and waits for the photo before reading colours.
// Rows that are readable as designed must match exactly, while the mended one is checked by
// contrast, because its final colours are computed.
TEST_F(WidgetRecommendationTest, BackgroundAndTextColoursPerPresetAndDesign) {
    // The designed colours; where one cannot be read on the card it is painted with its lightness
    // moved to 4.5:1 (the row is small text), its hue kept.
    const struct {
        const char* name;
        Json design;
        QColor background; // invalid: the preset's card colour
        // In the mended row this is also the designed colour of the name, and currency that of the
        // weight.
        QColor price;
        QColor currency;
        bool mended; // price and currency cannot be read on the card as designed
    } table[] = {
        {"basic", {{"preset", "basic"}}, QColor(), QColor("#FF1E1E"), QColor("#606060"), false},
        {"classic", {{"preset", "classic"}}, QColor(), QColor("#D1B155"), QColor("#808080"), false},
        {"classic light",
         {{"preset", "classic"}, {"color_theme", "light"}},
         QColor(),
         QColor("#977C2C"),
         QColor("#808080"),
         false},
        {"modern", {{"preset", "modern"}}, QColor(), QColor("#FFDC60"), QColor("#D0D0D0"), false},
        // The dark palette makes the card white and its texts light.
        {"modern dark",
         {{"preset", "modern"}, {"color_theme", "dark"}},
         QColor(),
         QColor("#F0F0F0"),
         QColor("#D0D0D0"),
         true},
        {"basic, brand price colour",
         {{"preset", "basic"}, {"product_list_price_text_color", "#FF0000FF"}},
         QColor(),
         QColor("#0000FF"),
         QColor("#606060"),
         false},
        {"basic, brand card colour ignores the brand price colour",
         {{"preset", "basic"},
          {"background_dish", "#FFEEDDCC"},
          {"product_list_price_text_color", "#FF0000FF"}},
         QColor("#EEDDCC"),
         QColor("#101010"),
         QColor("#101010"),
         false},
        {"classic, brand card colour",
         {{"preset", "classic"}, {"background_dish", "#FF202020"}},
         QColor("#202020"),
         QColor("#D1B155"),
         QColor("#808080"),
         false},
        {"basic, default card colour still counts as set",
         {{"preset", "basic"}, {"background_dish", "default"}},
         QColor(),
         QColor("#101010"),
         QColor("#101010"),
         false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        applyDesign(row.design);
        const auto card = show(dish("Суп", url("/dish.png")));
        ASSERT_TRUE(settle(*card));
        // The palette members are slots, not promises of a colour: under the dark palette modern's
        // colorPlain000000 holds white. The expected ground is therefore read from the design in
        // force instead of being written into the table.
        const QColor preset = isBasic()    ? design()->basic().colorPlainFFFFFF
                              : isModern() ? design()->modern().colorPlain000000
                                           : design()->classic().colorPlain000000;
        // The "default" row also leaves the background invalid: the card keeps the preset's colour
        // there, yet its texts turn to #101010 as they do for a brand card colour.
        const QColor ground = row.background.isValid() ? row.background : preset;
        EXPECT_EQ(card->backgroundColor(), ground);
        if (!row.mended) {
            // rgb() leaves the alpha out, so these lines compare the red, green and blue parts
            // alone.
            EXPECT_EQ(card->priceColor().rgb(), row.price.rgb());
            EXPECT_EQ(card->currencyColor().rgb(), row.currency.rgb());
            continue;
        }
        // All four texts of the card are checked, each against the colour it was designed with.
        for (const auto& [painted, designed] : {std::pair{card->priceColor(), row.price},
                                                {card->currencyColor(), row.currency},
                                                {card->nameColor(), row.price},
                                                {card->weightColor(), row.currency}}) {
            // Confirms that the row really needs mending. On a white card #F0F0F0 reaches a ratio
            // of only about 1.1 and #D0D0D0 about 1.5.
            EXPECT_LT(ColorContrast::ratio(designed, ground), 3.0);
            EXPECT_GE(ColorContrast::ratio(painted, ground), 4.5);
            // The upper bound shows that the lightness stops just past 4.5:1; a jump straight to
            // black would meet the minimum but fail here.
            EXPECT_LT(ColorContrast::ratio(painted, ground), 4.7);
        }
    }
}

// With "color_right" the card starts in the preset's colour and changes once the photo has
// arrived. A second card for the same address must take the known colour from its first moment.
TEST_F(WidgetRecommendationTest, CornerColourReplacesThePresetOnceThePhotoLoads) {
    applyDesign({{"preset", "basic"}, {"background_dish", "color_right"}});
    const QColor preset = di<ServiceZorvanDesign>()->basic().colorPlainFFFFFF;
    int redraws = 0;
    // Subscribed before the first card exists, so its event cannot be missed.
    const auto events = di<ToolsEventBus>()->subscribe<EventDishImageLoaded>([&](const auto&) { ++redraws; });

    const auto first = show(dish("Суп", url("/dish.png")));
    // Read straight after show(), before settle() runs the event loop, so this is the state while
    // the photo is still on its way.
    EXPECT_EQ(first->backgroundColor(), preset);
    EXPECT_TRUE(first->isShimmerShown());
    ASSERT_TRUE(settle(*first));
    EXPECT_TRUE(first->isPhotoShown());
    EXPECT_FALSE(first->isShimmerShown());
    EXPECT_EQ(first->backgroundColor(), kCorner);
    EXPECT_EQ(redraws, 1);

    // Shown again later: the cached colour at once, no new event.
    const auto again = show(dish("Суп", url("/dish.png")));
    // Checked before settle() on purpose: after it, a colour taken from a second load would pass
    // as well.
    EXPECT_EQ(again->backgroundColor(), kCorner);
    EXPECT_FALSE(again->isShimmerShown());
    ASSERT_TRUE(settle(*again));
    // Counted after settling, so that an event arriving late would still show up as a second one.
    EXPECT_EQ(redraws, 1);
    // The handler holds a reference to the local counter and must be gone before the test returns.
    events->unsubscribe();
}

// Both ways of having no photo end in the same look and differ only in the log, where an absent
// address is not an error.
TEST_F(WidgetRecommendationTest, MissingOrFailedPhotoShowsTheDishPlaceholder) {
    const struct {
        const char* name;
        QString address;
        bool logsError;
    } table[] = {{"no address", QString(), false}, {"failed", url("/gone.png"), true}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const auto card = show(dish("Суп", row.address));
        ASSERT_TRUE(settle(*card));
        EXPECT_TRUE(card->isPlaceholderShown());
        EXPECT_TRUE(card->isPhotoMissing());
        EXPECT_FALSE(card->isPhotoShown());
        EXPECT_FALSE(card->isShimmerShown());
        // The row without an address runs first, so no load has failed in this test when its log
        // is checked.
        EXPECT_EQ(logged("Ошибка при загрузке изображения: " + row.address), row.logsError);
    }
    // One request in all: the failed photo was not asked for again while its card settled, and the
    // row without an address sent none to this path.
    EXPECT_EQ(backend.requestsTo("GET", "/gone.png").size(), 1);
}

// Both texts come from static functions, so no card is built. Thousands are grouped and units
// attached with a non-breaking space, whole numbers carry no decimals and fractions get two.
TEST_F(WidgetRecommendationTest, WeightAndPriceTexts) {
    const struct {
        const char* weight;
        const char* type;
        // A weight of zero gives an empty text, and a weight without a unit ends at its last digit
        // with no space left hanging.
        QString text;
    } table[] = {
        {"0", "", QString()},
        {"250", "г", QStringLiteral("250") + kNbsp + QStringLiteral("г")},
        {"250", "", QStringLiteral("250")},
        {"0.5", "кг", QStringLiteral("0.50") + kNbsp + QStringLiteral("кг")},
        {"1500", "мл", QStringLiteral("1") + kNbsp + QStringLiteral("500") + kNbsp + QStringLiteral("мл")},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.weight);
        EXPECT_EQ(WidgetRecommendation::weightText(dish("Суп", {}, "100", row.weight, row.type)), row.text);
    }
    EXPECT_EQ(WidgetRecommendation::priceText(dish("Суп", {}, "1990")), QStringLiteral("1") + kNbsp + "990");
    // A fraction is filled up to two places, so 99.5 becomes 99.50, while 1990 above stays whole.
    EXPECT_EQ(WidgetRecommendation::priceText(dish("Суп", {}, "99.5")), QStringLiteral("99.50"));
}

// Only the spaces inside a price become non-breaking: "1 990 ₽" and "250 ₽" are held together,
// while the words around them keep ordinary spaces.
TEST_F(WidgetRecommendationTest, PriceInTheNameStaysOnOneLine) {
    applyDesign({{"preset", "basic"}, {"caps", false}});
    const WidgetRecommendation card(dish("Сет 1 990 ₽ и суп 250 ₽", {}), false, {});
    EXPECT_EQ(card.nameText(),
              QStringLiteral("Сет 1") + kNbsp + "990" + kNbsp + "₽ и суп 250" + kNbsp + "₽");
    // The same card is asked again after the design has changed, so its name has to be worked out
    // from the current "caps" and not kept from construction.
    applyDesign({{"preset", "basic"}, {"caps", true}});
    EXPECT_TRUE(card.nameText().startsWith(QStringLiteral("СЕТ 1") + kNbsp));
}

// A card reports the size its own name fits at, and nameFontSize() gives the smallest of those in
// its group. At a width of 352 the size starts from 12 * 352 / 176 = 24, well under the cap of 40.
TEST_F(WidgetRecommendationTest, NamesOfOneBarShrinkToTheSmallest) {
    // Twice the reference width: the style's size stands well above the reading floor.
    auto group = std::make_shared<DishNameSizeGroup>();
    const auto shortName = show(dish("Суп", {}), false, group, 352);
    const double full = shortName->fittingNameSize();
    EXPECT_EQ(shortName->nameFontSize(), full);

    auto longName = show(dish("Салат с тёплой говядиной и овощами", {}), false, group, 352);
    EXPECT_LT(longName->fittingNameSize(), full);
    EXPECT_GE(longName->fittingNameSize(), 10);
    EXPECT_GE(longName->fittingNameSize(), longName->leastNameSize());
    // The short name has not been touched since it was shown; its size drops because the long one
    // joined the group.
    EXPECT_EQ(shortName->nameFontSize(), longName->fittingNameSize());
    EXPECT_EQ(longName->nameFontSize(), longName->fittingNameSize());

    // The long name gone, the others grow back.
    const double shrunk = longName->fittingNameSize();
    // Destroying the card has to take its size out of the group, otherwise the remaining names
    // would stay small for a card no longer there.
    longName.reset();
    EXPECT_GT(shortName->nameFontSize(), shrunk);
}

TEST_F(WidgetRecommendationTest, NameNeverLeavesItsLimits) {
    // Very wide: the style's 12 per 176 would pass 40; very narrow: a long name stops at its least
    // size, 10 or the reading floor where that lies above it.
    const auto wide = show(dish("Суп", {}), false, {}, 1200);
    // 12 * 1200 / 176 is about 81.8, so the cap decides.
    EXPECT_EQ(wide->fittingNameSize(), 40);
    const auto narrow = show(dish("Салат с тёплой говядиной, овощами и соусом", {}), false, {}, 120);
    // 12 * 120 / 176 is about 8.2, already below the lower limit of 10, so the name cannot shrink
    // and has to be cut.
    EXPECT_EQ(narrow->fittingNameSize(), narrow->leastNameSize());
    EXPECT_EQ(narrow->leastNameSize(), std::max(10.0, TextFloor::pixelSize(narrow->shownNameFont())));
    EXPECT_TRUE(narrow->shownName().endsWith(QChar(0x2026)));
}

// The count is compared with the one taken before the card, since other parts may hold
// subscriptions of their own. One left behind would let the bus call into a destroyed card.
TEST_F(WidgetRecommendationTest, SubscriptionEndsWithTheCard) {
    auto bus = di<ToolsEventBus>();
    const size_t before = bus->subscriberCount();
    auto card = show(dish("Суп", {}));
    EXPECT_EQ(bus->subscriberCount(), before + 1);
    card.reset();
    EXPECT_EQ(bus->subscriberCount(), before);
}

// Paints whole cards and checks one pixel of each. With GUEST_SCREEN_RENDER_DIR set, the pictures
// are also saved there under the row's name; unset, it reads as empty and nothing is written.
TEST_F(WidgetRecommendationTest, RendersInEveryPreset) {
    const QByteArray saveDir = qgetenv("GUEST_SCREEN_RENDER_DIR");
    // The packaged dish stub, for the card without its photo.
    AssetBundle::setRootDir(QStringLiteral(GUEST_SCREEN_SOURCE_DIR));
    const struct {
        const char* name;
        Json design;
        QString image;
        bool single;
    } table[] = {
        {"basic", {{"preset", "basic"}}, "/dish.png", false},
        {"basic_corner", {{"preset", "basic"}, {"background_dish", "color_right"}}, "/dish.png", false},
        {"classic", {{"preset", "classic"}}, "/dish.png", false},
        {"modern", {{"preset", "modern"}, {"product_image_shape", "rectangle"}}, "/dish.png", true},
        {"modern_dark_missing", {{"preset", "modern"}, {"color_theme", "dark"}}, "/gone.png", false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        applyDesign(row.design);
        const int width = row.single ? 427 : 176;
        const auto card = show(dish("Борщ с пампушками и сметаной", url(row.image)), row.single, {}, width);
        ASSERT_TRUE(settle(*card));
        // Lets pending layout and paint events run before the card is grabbed.
        QApplication::processEvents();
        const QImage image = card->grab().toImage();
        // Holds at a device pixel ratio of 1, which the pixel coordinates below rely on too.
        ASSERT_EQ(image.size(), card->size());
        // Inside the rounded corners the card colour shows, under the photo the price row.
        const QColor below = image.pixelColor(width / 2, image.height() - 4);
        EXPECT_EQ(below.rgb(), card->backgroundColor().rgb());
        if (!saveDir.isEmpty())
            image.save(QDir(QString::fromLocal8Bit(saveDir))
                           .filePath(QString("recommendation_%1.png").arg(row.name)));
    }
}

namespace {

const char* const kPresets[] = {"basic", "classic", "modern"};

// The screens the display runs on, with the card widths the home screen gives them there.
const struct Screen {
    // Card widths go with the screen: on the square one a grid card is 153 wide, so its name
    // starts from 12 * 153 / 176, about 10.4, close to the lower limit of 10.
    QSize size;
    int grid;
    int single;
} kScreens[] = {{{1920, 1080}, 240, 490}, {{1080, 1080}, 153, 330}};

// Too long for one line even at the least size, so it forces the ellipsis.
const QString kHostileName = QStringLiteral(
    "Салат с тёплой говядиной, печёными овощами, рукколой, кедровыми орешками и соусом из вяленых томатов");
// Has no space at which a line could break, so fitting it cannot depend on word boundaries.
const QString kOneLongWord = QStringLiteral("Суперфудбоулсавокадоикиноаизапечённымлососемитыквой");

// Works on a copy, because replace() changes the string in place. Drawn and full names both pass
// through it, so differences in the kind or number of spaces do not count.
QString spaced(const QString& text) {
    return QString(text).replace(QChar(0x00A0), QLatin1Char(' ')).simplified();
}

} // namespace

// Runs through three presets on two screens with five names. Whatever its length, a name is first
// shrunk and only then cut, and the grid cards keep one size throughout.
TEST_F(WidgetRecommendationTest, NamesTakeOneLineAtTheBarsSizeThenEndWithAnEllipsis) {
    for (const char* preset : kPresets) {
        applyDesign({{"preset", preset}});
        for (const Screen& screen : kScreens) {
            di<ServiceDisplayScale>()->init(QSizeF(screen.size), 1.0);
            const struct {
                const char* name;
                QString text;
                bool single;
            } cards[] = {
                {"short", QStringLiteral("Суп"), false},
                {"two words", QStringLiteral("Медовик домашний"), false},
                {"hostile", kHostileName, false},
                {"one long word", kOneLongWord, false},
                {"single, hostile", kHostileName, true},
            };
            // The grid cards share one bar: one size for all of them.
            auto group = std::make_shared<DishNameSizeGroup>();
            std::vector<std::unique_ptr<WidgetRecommendation>> shown;
            for (const auto& card : cards)
                shown.push_back(show(dish(card.text, {}), card.single, card.single ? nullptr : group,
                                     card.single ? screen.single : screen.grid));
            // The checks start once all cards are up and kept alive in the vector: a later long
            // name still shrinks the earlier cards, and a destroyed one would let them grow back.
            for (size_t i = 0; i < shown.size(); ++i) {
                const WidgetRecommendation& card = *shown[i];
                SCOPED_TRACE(test::lookName(preset, screen.size) + " " +
                             QString(cards[i].name).toStdString());
                // From 12 per 176 of the card's width, never above 40, down to the least size.
                const double a = card.width() / 176.0;
                // The least size wins over the scaled one when it is larger, so the upper bound
                // has to allow for it.
                EXPECT_LE(card.nameFontSize(), std::max(std::min(12 * a, 40.0), card.leastNameSize()));
                EXPECT_GE(card.nameFontSize(), card.leastNameSize());
                if (!cards[i].single)
                    EXPECT_EQ(card.nameFontSize(), shown[0]->nameFontSize()) << "one size for the bar";
                // One line, whole or cut at its end with an ellipsis.
                const QString line = card.shownName();
                // Half a pixel is left for rounding in the font metrics.
                EXPECT_LE(QFontMetricsF(card.shownNameFont()).horizontalAdvance(line),
                          card.nameRect().width() + 0.5);
                const QString drawn = spaced(line);
                const QString whole = spaced(card.nameText());
                if (drawn.endsWith(QChar(0x2026))) {
                    // Without the ellipsis, and the space that may stand before it, the drawn text
                    // must be the beginning of the full name.
                    EXPECT_TRUE(whole.startsWith(drawn.chopped(1).trimmed())) << drawn.toStdString();
                    EXPECT_EQ(card.nameFontSize(), card.leastNameSize()) << "shrunk as far as it goes first";
                } else {
                    EXPECT_EQ(drawn, whole);
                }
            }
            // The short name stays whole even at the size the long ones force on it.
            EXPECT_EQ(shown[0]->shownName(), shown[0]->nameText());
        }
    }
}

// The dish has the long name and no photo address: neither may change the height reserved for the
// photo. Only geometry and fonts are read, so there is no need to settle the card.
TEST_F(WidgetRecommendationTest, PhotoKeepsItsHeightAndTheRowItsSizeAboveTheReadingFloor) {
    for (const char* preset : kPresets) {
        applyDesign({{"preset", preset}});
        for (const Screen& screen : kScreens) {
            di<ServiceDisplayScale>()->init(QSizeF(screen.size), 1.0);
            for (const bool single : {false, true}) {
                SCOPED_TRACE(test::lookName(preset, screen.size) + (single ? " single" : " grid"));
                const auto card =
                    show(dish(kHostileName, {}), single, {}, single ? screen.single : screen.grid);
                const double a = card->width() / 176.0;
                // 135 per 176 of the width: about 184.1 for a card 240 wide and 117.4 for one 153
                // wide.
                EXPECT_NEAR(card->photoRect().height(), 135 * a, 0.01);
                // 12 per 176 of the width, held at the reading floor where that is larger.
                const QFont row = card->shownPriceFont();
                // Font pixel sizes are whole numbers, hence the rounding: 240 wide gives 16.36 and
                // so at least 16.
                EXPECT_GE(row.pixelSize(), std::lround(12 * a));
                EXPECT_GE(QFontMetricsF(row).capHeight(), TextFloor::capHeight() - 0.01);
                // The name lies between the photo and the row.
                EXPECT_GE(card->nameRect().top(), card->photoRect().bottom());
                EXPECT_LE(card->nameRect().bottom(), card->rowRect().top());
            }
        }
    }
}

// Finds the placeholder by its pixels: whatever differs from the card colour above the name is
// gathered into one bounding box, which is then compared with the photo box.
TEST_F(WidgetRecommendationTest, PlaceholderIsDrawnWholeInsideThePhotoBox) {
    // The packaged dish stub.
    AssetBundle::setRootDir(QStringLiteral(GUEST_SCREEN_SOURCE_DIR));
    for (const char* preset : kPresets) {
        applyDesign({{"preset", preset}});
        for (const Screen& screen : kScreens) {
            di<ServiceDisplayScale>()->init(QSizeF(screen.size), 1.0);
            for (const bool single : {false, true}) {
                SCOPED_TRACE(test::lookName(preset, screen.size) + " " +
                             QString(single ? "single" : "grid").toStdString());
                const auto card =
                    show(dish(QStringLiteral("Суп"), {}), single, {}, single ? screen.single : screen.grid);
                ASSERT_TRUE(settle(*card));
                ASSERT_TRUE(card->isPlaceholderShown());
                QApplication::processEvents();
                const QImage image = card->grab().toImage();
                const QRgb ground = card->backgroundColor().rgb();
                const QRectF photo = card->photoRect();
                // Everything drawn above the name, outside the rounded corners, belongs to the
                // placeholder.
                const int above = static_cast<int>(card->nameRect().top());
                // Rounded up so that the pixels blended along the curve are left out too.
                const int corner = static_cast<int>(std::ceil(card->cornerRadius()));
                // Only the top corners matter, as the scan ends above the name. With a radius of
                // 15 it skips the first 15 rows in the first and last 15 columns.
                auto inCorner = [&](int x, int y) {
                    return y < corner && (x < corner || x >= image.width() - corner);
                };
                // Starts as a null rectangle, which adds nothing to a union, so the first
                // differing pixel becomes the box.
                QRect drawn;
                for (int y = 0; y < above; ++y)
                    for (int x = 0; x < image.width(); ++x)
                        if (!inCorner(x, y) && image.pixel(x, y) != ground)
                            drawn |= QRect(x, y, 1, 1);
                ASSERT_FALSE(drawn.isEmpty());
                // Inside the box, clear of its edges (nothing cut), centred.
                EXPECT_GT(drawn.top(), photo.top());
                // QRect's bottom is the last row inside, QRectF's the edge after it. The last row
                // of the box is thus photo.bottom() - 1, and the strict comparison keeps it free;
                // the right side works alike.
                EXPECT_LT(drawn.bottom(), photo.bottom() - 1);
                EXPECT_GT(drawn.left(), photo.left());
                EXPECT_LT(drawn.right(), photo.right() - 1);
                // Two pixels allow for rounding and for a picture that is not quite symmetrical.
                EXPECT_NEAR(drawn.center().x(), photo.center().x(), 2);
                EXPECT_NEAR(drawn.center().y(), photo.center().y(), 2);
                // The picture fills most of the box's height.
                EXPECT_GT(drawn.height(), photo.height() * 0.5);
            }
        }
    }
    // The asset root is static and outlives the fixture, so it is put back for the tests that
    // follow.
    AssetBundle::setRootDir({});
}
