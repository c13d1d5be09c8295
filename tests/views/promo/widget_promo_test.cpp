// The promotion card and its name: pictures from a real HTTP server on 127.0.0.1 (the stub, a
// failed picture), the name's markup, fitting and marker boxes in each preset.
#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/libs/zorvan_core/tools/color_contrast.h"
#include "app/models/app_context.h"
#include "app/models/events.h"
#include "app/services/service_app_context.h"
#include "app/services/service_display_scale.h"
#include "common/app_fixture.h"
#include "common/test_images.h"
#include "fake_backend/fake_backend.h"
#include "support/app/service_registry.h"
#include "support/tools/tools_event_bus.h"
#include "ui/designed/widget_promo_stub.h"
#include "ui/designed/widget_shimmer_placeholder.h"
#include "views/promo/promo_painter.h"
#include "views/promo/widget_promo.h"
#include "views/promo/widget_promo_bar.h"
#include "views/promo/widget_promo_image_tone_classic.h"
#include "views/promo/widget_promo_name.h"

#include <QBuffer>
#include <QTest>
#include <cmath>
#include <memory>

namespace {

QByteArray png(QColor color, QSize size = {120, 80}) {
    return test::solidPng(color, size);
}

Promotion promotionOf(const QString& name, const QString& imageUrl = {}, QStringList tags = {}) {
    Promotion result;
    result.name = name;
    result.imageUrl = imageUrl;
    result.tags = std::move(tags);
    return result;
}

class WidgetPromoTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_NE(backend.start(), 0);
        // Pictures under /images/; anything else is 404.
        backend.addRule({"GET", QRegularExpression("^/images/"), {200, png(Qt::blue), "image/png", 0}, -1});
        // Square pictures that cover the whole card, and a flat one that leaves its top bare.
        backend.addRule({"GET",
                         QRegularExpression("^/square/white"),
                         {200, png(Qt::white, {100, 100}), "image/png", 0},
                         -1});
        backend.addRule({"GET",
                         QRegularExpression("^/square/black"),
                         {200, png(Qt::black, {100, 100}), "image/png", 0},
                         -1});
        backend.addRule({"GET",
                         QRegularExpression("^/square/yellow"),
                         {200, png(QColor(0xFF, 0xDC, 0x60), {100, 100}), "image/png", 0},
                         -1});
        backend.addRule({"GET",
                         QRegularExpression("^/flat/black"),
                         {200, png(Qt::black, {200, 20}), "image/png", 0},
                         -1});
        subscriber = di<ToolsEventBus>()->subscribe<EventAppContextChanged>(
            [this](const EventAppContextChanged&) { ++contextEvents; });
    }
    void TearDown() override {
        subscriber.reset();
        AppFixture::TearDown();
    }

    QString url(const QString& path) const { return backend.baseUrl() + path; }
    std::unique_ptr<WidgetPromo> show(const Promotion& promo, bool only = false) {
        auto card = std::make_unique<WidgetPromo>(promo, only);
        card->resize(340, 340);
        card->show();
        QCoreApplication::processEvents();
        return card;
    }
    void setPreset(const char* preset, const char* theme = nullptr) {
        di<ServiceZorvanDesign>()->setDesignConfigType(QString::fromLatin1(preset));
        if (theme)
            di<ServiceZorvanDesign>()->setDesignConfigColor(QString::fromLatin1(theme));
    }
    // A card whose picture has arrived.
    std::unique_ptr<WidgetPromo> shown(const Promotion& promo) {
        auto card = show(promo);
        EXPECT_TRUE(QTest::qWaitFor([&] { return card->picture() == WidgetPromo::Picture::shown; }));
        QCoreApplication::processEvents();
        return card;
    }

    FakeBackend backend;
    std::shared_ptr<EventBusSubscriber<EventAppContextChanged>> subscriber;
    int contextEvents = 0;
};

const char* const kPromoPresets[] = {"basic", "classic", "modern"};

} // namespace

TEST_F(WidgetPromoTest, EmptyImageAddressShowsTheStubAndIsNeverRecordedAsFailed) {
    for (const char* preset : kPromoPresets) {
        SCOPED_TRACE(preset);
        setPreset(preset);
        auto card = show(promotionOf("Free coffee", {}, {"new"}));
        EXPECT_EQ(card->picture(), WidgetPromo::Picture::stub);
        ASSERT_NE(card->stub(), nullptr);
        EXPECT_TRUE(card->stub()->isVisible());
        EXPECT_EQ(card->shimmer(), nullptr);
        QTest::qWait(50);
    }
    EXPECT_TRUE(di<ServiceAppContext>()->failedImageUrls().isEmpty());
    EXPECT_EQ(contextEvents, 0);
    EXPECT_FALSE(logged("Failed show"));
    EXPECT_FALSE(logged("errorWidget"));
}

TEST_F(WidgetPromoTest, PictureShimmersWhileLoadingThenShows) {
    auto card = show(promotionOf("Pizza", url("/images/pizza.png")));
    EXPECT_EQ(card->picture(), WidgetPromo::Picture::loading);
    ASSERT_NE(card->shimmer(), nullptr);
    QTRY_COMPARE(card->picture(), WidgetPromo::Picture::shown);
    EXPECT_EQ(card->shimmer(), nullptr);
    EXPECT_EQ(card->stub(), nullptr);
    // Fitted to the width and standing on the bottom: blue at the bottom, nothing at the top.
    const QImage frame = card->grab().toImage();
    EXPECT_EQ(QColor(frame.pixel(170, 330)), QColor(Qt::blue));
}

TEST_F(WidgetPromoTest, FailedPictureIsLoggedRecordedAnnouncedAndReplacedByTheStub) {
    const QString missing = url("/missing/banner.png");
    auto card = show(promotionOf("Gone", missing));
    QTRY_COMPARE(card->picture(), WidgetPromo::Picture::stub);
    QTest::qWait(20);
    EXPECT_TRUE(logged("Failed show " + missing));
    EXPECT_TRUE(logged("errorWidget " + missing));
    EXPECT_EQ(di<ServiceAppContext>()->failedImageUrls(), QStringList{missing});
    // Recorded once, so announced once.
    EXPECT_EQ(contextEvents, 1);
    EXPECT_NE(card->stub(), nullptr);

    // A second card with the same address finds it recorded and says nothing more.
    auto again = show(promotionOf("Gone", missing));
    QTRY_COMPARE(again->picture(), WidgetPromo::Picture::stub);
    QTest::qWait(20);
    EXPECT_EQ(contextEvents, 1);
    EXPECT_EQ(di<ServiceAppContext>()->failedImageUrls().size(), 1);
}

TEST_F(WidgetPromoTest, TagsFollowThePresetLook) {
    for (const char* preset : kPromoPresets) {
        SCOPED_TRACE(preset);
        setPreset(preset);
        auto card = show(promotionOf("Two for one", {}, {"hit", "new"}));
        card->grab();
        ASSERT_EQ(card->tagRects().size(), 2);
        const QRectF first = card->tagRects()[0];
        const QRectF second = card->tagRects()[1];
        if (QByteArray(preset) == "modern") {
            // A column under the name, 30 high each.
            EXPECT_DOUBLE_EQ(first.height(), 30);
            EXPECT_DOUBLE_EQ(second.top(), first.bottom());
            EXPECT_GE(first.top(), card->name()->geometry().bottom());
            EXPECT_EQ(card->tagText(0), ext::toUpperCaseIfDefault("hit"));
        } else {
            // A row above the name, in order, 20 high.
            EXPECT_NEAR(first.height(), 20, 0.5);
            EXPECT_DOUBLE_EQ(first.top(), second.top());
            EXPECT_LT(first.right(), second.left() + 0.01);
            EXPECT_LE(first.bottom(), card->name()->geometry().top());
            EXPECT_EQ(card->tagText(0), "hit");
        }
        if (QByteArray(preset) == "classic") {
            // The row ends 15 short of the padded right edge.
            EXPECT_NEAR(second.right(), card->width() - ext::w(20) - 15, 0.5);
            ASSERT_NE(card->tone(), nullptr);
        }
    }
}

TEST_F(WidgetPromoTest, BasicNameKeepsClearOfTheIndicatorUnlessTheOnlyPromotion) {
    setPreset("basic");
    auto only = show(promotionOf("Sale"), true);
    auto many = show(promotionOf("Sale"), false);
    EXPECT_EQ(only->name()->geometry().height() - many->name()->geometry().height(), 40);
}

TEST_F(WidgetPromoTest, SameWordMarkedTwiceGetsBothMarkersAtItsFirstOccurrence) {
    setPreset("basic");
    WidgetPromoName name(promotionOf("@GENERAL@sale@GENERAL@ and @SECONDARY@sale@SECONDARY@"), 3);
    name.resize(900, 300);
    const auto markers = name.markers();
    ASSERT_EQ(markers.size(), 2);
    EXPECT_EQ(markers[0].rect, markers[1].rect);
    EXPECT_EQ(markers[0].color, di<ServiceZorvanDesign>()->basic().colorGeneralFF1E1E);
    EXPECT_EQ(markers[1].color, di<ServiceZorvanDesign>()->basic().colorSecondaryFEC001);
    // Left-aligned text begins at 0: the box starts 6 before it and is 12 wider than the word.
    EXPECT_NEAR(markers[0].rect.left(), -6, 0.5);
}

TEST_F(WidgetPromoTest, MarkerBoxesOnlyForColoursThePresetHas) {
    struct Case {
        const char* preset;
        TextItemType type;
        bool drawn;
    };
    const Case cases[] = {
        {"basic", TextItemType::hint, false},       {"basic", TextItemType::generalV2, true},
        {"classic", TextItemType::plain_2, false},  {"classic", TextItemType::hint, true},
        {"modern", TextItemType::superdark, false}, {"modern", TextItemType::green, true},
        {"modern", TextItemType::promocode, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + " " + TextItemTypes::name(c.type).toStdString());
        setPreset(c.preset);
        EXPECT_EQ(WidgetPromoName::markerColor(c.type).alpha() > 0, c.drawn);
    }
}

TEST_F(WidgetPromoTest, ModernNameKeepsTwoLinesAndShrinksDownToHalf) {
    setPreset("modern");
    WidgetPromoName name(promotionOf("One\\nTwo\\nThree"), 2);
    EXPECT_FALSE(name.text().contains("Three"));
    const double base = *name.baseStyle().size;
    // Plenty of room: the base size.
    EXPECT_DOUBLE_EQ(name._calculateFontSize(QSizeF(2000, 2000)), base);
    // No room at all: half the base size, whole.
    EXPECT_DOUBLE_EQ(name._calculateFontSize(QSizeF(10, 10)), std::floor(base / 2));
    // In between: the largest whole size that fits.
    const QSizeF box(1000, base * 1.6);
    const double size = name._calculateFontSize(box);
    EXPECT_LT(size, base);
    EXPECT_EQ(size, std::floor(size));
    EXPECT_TRUE(name._checkTextFits(size, box));
    EXPECT_FALSE(name._checkTextFits(size + 1, box));
}

TEST_F(WidgetPromoTest, LongModernNamesStartTwoSmaller) {
    setPreset("modern");
    const WidgetPromoName eight(promotionOf("ABCDEFGH"), 2);
    const WidgetPromoName nine(promotionOf("ABCDEFGHI"), 2);
    EXPECT_NEAR(*eight.baseStyle().size - *nine.baseStyle().size, ext::f(2), 1e-9);
    setPreset("basic");
    const WidgetPromoName basicNine(promotionOf("ABCDEFGHI"), 3);
    EXPECT_NEAR(*basicNine.baseStyle().size, ext::f(*di<ServiceZorvanDesign>()->basic().styleBasic60.size),
                1e-9);
}

TEST_F(WidgetPromoTest, ModernPageIsPaddedTwentyReferenceUnitsAtEveryScreenSize) {
    setPreset("modern");
    for (const QSize screen : {QSize(1920, 1080), QSize(1280, 1024)}) {
        SCOPED_TRACE(screen.width());
        di<ServiceDisplayScale>()->init(QSizeF(screen), 1.0);
        WidgetPromoBar bar;
        bar.resize(screen.width() / 2, screen.height() - 200);
        bar.setItems({promotionOf("A"), promotionOf("B")}, {});
        bar.show();
        QCoreApplication::processEvents();
        QWidget* page = bar.pageWidget(0);
        auto* card = page->findChild<WidgetPromo*>();
        ASSERT_NE(card, nullptr);
        const QRect inside = card->geometry();
        EXPECT_NEAR(inside.left(), ext::w(20), 1);
        EXPECT_NEAR(page->width() - inside.right() - 1, ext::w(20), 1);
        EXPECT_NEAR(inside.top(), ext::h(20), 1);
        EXPECT_NEAR(page->height() - inside.bottom() - 1, ext::h(20), 1);
    }
}

// The classic tone is the two designed layers; a third, behind the name, comes only where the name
// cannot be read on what lies beneath, and then only as strong as makes it read at 3:1.
TEST_F(WidgetPromoTest, ClassicNameGetsAVeilOnlyWhereItCannotBeRead) {
    for (const char* theme : {"dark", "light"}) {
        setPreset("classic", theme);
        SCOPED_TRACE(theme);
        auto dark = shown(promotionOf("Sale", url("/square/black")));
        ASSERT_NE(dark->tone(), nullptr);
        EXPECT_EQ(dark->tone()->nameVeil(), 0) << "a light name on a dark picture reads";

        auto light = shown(promotionOf("Sale", url("/square/white")));
        const double veil = light->tone()->nameVeil();
        EXPECT_GT(veil, 0);
        EXPECT_LT(veil, 1);
        // Beside the name, at the height of its first line: the white picture under the two layers
        // and the veil.
        const QImage frame = light->grab().toImage();
        ASSERT_FALSE(light->name()->lineRects().isEmpty());
        const QRectF line = light->name()->lineRects().first().translated(light->name()->pos());
        const QColor ground = frame.pixelColor(5, qRound(line.center().y()));
        const QColor designed = light->name()->designedColor();
        EXPECT_GE(ColorContrast::ratio(designed, ground), 3.0);
        EXPECT_EQ(light->name()->textColor(), designed) << "the name keeps its colour";
    }
}

// Modern tags are outlined; a tag gets a fill of the tone's black only where its text cannot be
// read on the picture beneath, as strong as makes it read at 4.5:1.
TEST_F(WidgetPromoTest, ModernTagsAreFilledOnlyWhereTheirTextCannotBeRead) {
    setPreset("modern", "light");
    const QStringList tags = {"a", "b", "c", "d", "e", "f", "g"};
    auto dark = shown(promotionOf("Sale", url("/square/black"), tags));
    ASSERT_EQ(dark->tagInks().size(), tags.size());
    for (const PromoTagInk& ink : dark->tagInks())
        EXPECT_EQ(ink.fill.alpha(), 0);

    // A picture of the tags' own yellow: past the tone, their text vanishes on it.
    const QColor yellow(0xFF, 0xDC, 0x60);
    auto bright = shown(promotionOf("Sale", url("/square/yellow"), tags));
    ASSERT_EQ(bright->tagInks().size(), tags.size());
    const PromoTagInk& last = bright->tagInks().last();
    ASSERT_GT(last.fill.alpha(), 0);
    EXPECT_EQ(last.text, yellow) << "the text keeps its colour";
    EXPECT_GE(ColorContrast::ratio(last.text, ColorContrast::over(last.fill, yellow)), 4.5);
    // A veil one step fainter would not do.
    QColor fainter = last.fill;
    fainter.setAlpha(std::max(0, last.fill.alpha() - 13));
    EXPECT_LT(ColorContrast::ratio(last.text, ColorContrast::over(fainter, yellow)), 4.5);
}

// A basic name stands on the bare page where a flat picture leaves the top of the card: its white
// cannot be read on the light page, so its lightness moves to 3:1 (it is large); on a dark picture
// it stays white.
TEST_F(WidgetPromoTest, BasicNameIsMendedOnlyWhereItCannotBeRead) {
    setPreset("basic", "light");
    auto onPicture = shown(promotionOf("Sale", url("/square/black")));
    EXPECT_EQ(onPicture->name()->textColor(), onPicture->name()->designedColor());
    EXPECT_EQ(onPicture->name()->designedColor().rgb(),
              di<ServiceZorvanDesign>()->basic().colorPlainFFFFFF.rgb());

    auto bare = shown(promotionOf("Sale", url("/flat/black")));
    const QColor page = di<ServiceZorvanDesign>()->basic().colorBasicF8F8F8;
    const QColor painted = bare->name()->textColor();
    EXPECT_GE(ColorContrast::ratio(painted, page), 3.0);
    EXPECT_LT(ColorContrast::ratio(painted, page), 3.2);
}

// A tag's text keeps its designed colour on its tag, unless it cannot be read there: then its
// lightness moves to 4.5:1 (the tag text is small). A dark modern text on the tone's black gets no
// fill, which would not help; its own lightness moves.
TEST_F(WidgetPromoTest, TagTextsAreMendedOnlyWhereTheyCannotBeRead) {
    const struct {
        const char* preset;
        const char* theme;
        QColor firstDesigned;
        QColor otherDesigned;
        bool firstMended;
    } cases[] = {
        {"basic", "light", QColor("#F8F8F8"), QColor("#F8F8F8"), false},
        // Light grey on the gold first tag: 1.5:1.
        {"classic", "dark", QColor("#D8D8D8"), QColor("#D8D8D8"), true},
        {"classic", "light", QColor("#303030"), QColor("#303030"), false},
        {"modern", "light", QColor("#FF6060"), QColor("#FFDC60"), false},
        // The dark palette's maroon on the tone's black.
        {"modern", "dark", QColor("#490606"), QColor("#CB552A"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + " " + c.theme);
        setPreset(c.preset, c.theme);
        auto card = shown(promotionOf("Sale", url("/square/black"), {"first", "second"}));
        ASSERT_EQ(card->tagInks().size(), 2);
        const PromoTagInk& first = card->tagInks()[0];
        EXPECT_EQ(card->tagInks()[1].text.rgb(), c.otherDesigned.rgb());
        EXPECT_EQ(first.fill.alpha(), 0);
        if (!c.firstMended) {
            EXPECT_EQ(first.text.rgb(), c.firstDesigned.rgb());
            continue;
        }
        EXPECT_NE(first.text.rgb(), c.firstDesigned.rgb());
        EXPECT_NEAR(first.text.hslHueF(), c.firstDesigned.hslHueF(), 0.02);
        // On its gold tag (classic) or on the black beneath (modern).
        const QColor ground = QByteArray(c.preset) == "classic" ? QColor("#D1B155") : QColor(Qt::black);
        EXPECT_GE(ColorContrast::ratio(first.text, ground), 4.5);
    }
}
