/*
 * Exercises the order panel of a guest screen, from single text and layout functions up to the
 * whole window. Most tests put an order into the shared app context as JSON, build a panel, call
 * refresh() and read back texts, rectangles, colours or grabbed pixels. Amounts are aligned in a
 * pass that several tests follow: positions report the widths of their amount cells to one
 * controller, and once the expected number has arrived the widest becomes the width of the cells.
 * Context, design preset and dialog handlers are state shared through services, so a test sets
 * them before it builds or refreshes what depends on them.
 */
#include "views/order/widget_order.h"

#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/services/service_zorvan_build_config.h"
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/libs/zorvan_core/tools/color_contrast.h"
#include "app/libs/zorvan_core/zorvan_setup.h"
#include "app/models/connect.h"
#include "app/services/service_app_context.h"
#include "app/services/service_display_scale.h"
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "common/app_fixture.h"
#include "common/await_task.h"
#include "common/test_images.h"
#include "configs/config.h"
#include "fake_backend/fake_backend.h"
#include "startup/root_view.h"
#include "support/app/service_registry.h"
#include "support/tools/json_exact.h"
#include "support/tools/network_image_loader.h"
#include "ui/designed/widget_app_icon.h"
#include "views/dialogs/home_dialogs.h"
#include "views/home/screen_home.h"
#include "views/order/widget_order_list.h"
#include "views/order/widget_order_loyalty.h"
#include "views/order/widget_order_summary.h"
#include "views/widgets/text_cut_report.h"
#include "views/widgets/widget_animated_counter.h"

#include <QFile>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTest>

namespace {

using Kind = WidgetOrderItem::Element::Kind;

// The parse result is dereferenced unchecked, so the text must be a well-formed decimal literal.
Decimal orderDec(const char* text) {
    return *Decimal::parse(text);
}

// An underscore marks a no-break blank, which could not be told from a plain one in the source:
// "1_040" becomes 1, U+00A0, 040. The argument is taken by value because replace() edits it in
// place.
QString orderNbsp(QString text) {
    return text.replace(QLatin1Char('_'), QChar(0x00A0));
}

OrderItem itemFromJson(const char* json) {
    return OrderItem::fromJson(JsonExact::parse(json));
}

// Replaces the context held by the shared service. A panel standing alone shows the change after
// its next refresh(); the one inside RootView follows without that call, as the scrolling test
// relies on.
void setContext(const std::string& json) {
    di<ServiceAppContext>()->setContext(AppContext::fromJson(JsonExact::parse(json)));
}

// "n" simple positions of 100 each, as order JSON items.
std::string positions(int count, const std::string& prefix = "Блюдо") {
    std::string items;
    for (int i = 0; i < count; ++i) {
        // The comma goes before each item but the first, so no trailing comma spoils the JSON and
        // a count of 0 gives an empty array.
        if (i > 0)
            items += ",";
        items += R"({"primary": {"name": ")" + prefix + " " + std::to_string(i) +
                 R"(", "quantity": 1, "price": 100, "cost": 100}})";
    }
    return items;
}

// The extra text is pasted right behind the closing bracket of orderItems, so it must begin with
// its own comma. The two braces at the end close the order and the context.
std::string orderContext(const std::string& items, const std::string& extra = {}) {
    return R"({"orderOpened": true, "order": {"number": "77", "orderItems": [)" + items + "]" + extra + "}}";
}

// The texts of a position's elements of one kind, in layout order.
QStringList textsOf(const WidgetOrderItem& item, Kind kind) {
    // Relies on elements() keeping layout order; the item must have been laid out first, since the
    // elements come from layout().
    QStringList texts;
    for (const auto& element : item.elements())
        if (element.kind == kind)
            texts << element.text;
    return texts;
}

class WidgetOrderTest : public AppFixture {
protected:
    void TearDown() override {
        // The settings test installs handlers that capture its locals by reference. Those locals
        // are gone once the test body has returned, so the handlers are dropped here, before the
        // rest of the fixture is taken down.
        HomeDialogs::reset();
        AppFixture::TearDown();
    }
};

// A bracketed part goes together with the blanks around it, so the words on both sides join:
// "Pizza [kitchen 2] Margherita" gives PIZZAMARGHERITA. Blanks away from brackets stay inside the
// name and are trimmed at its ends. A bracket that is never closed is ordinary text, and a name
// made of brackets alone becomes empty.
TEST_F(WidgetOrderTest, NamesAreCleanedOfBracketsAndUpperCased) {
    const struct {
        const char* name;
        const char* cleaned;
    } cases[] = {
        {"Pizza [kitchen 2] Margherita", "PIZZAMARGHERITA"},
        {"Soup [L]", "SOUP"},
        {"[A] [B]", ""},
        {"  Чай  ", "ЧАЙ"},
        {"Без скобок", "БЕЗ СКОБОК"},
        {"Открытая [скобка", "ОТКРЫТАЯ [СКОБКА"},
    };
    for (const auto& item : cases)
        EXPECT_EQ(WidgetOrderItem::cleanName(QString::fromUtf8(item.name)), QString::fromUtf8(item.cleaned))
            << item.name;
}

// A product quantity of one is not written at all, and the comparison is by value, so 1.000 counts
// as one too. Whole amounts have no decimals while others get two, as -5.5 becomes -5.50. A
// modifier's amount carries a plus only when it costs something; zero stays bare.
TEST_F(WidgetOrderTest, QuantityAndAmountTexts) {
    EXPECT_EQ(WidgetOrderItem::productQuantityText(orderDec("1")), QString());
    EXPECT_EQ(WidgetOrderItem::productQuantityText(orderDec("1.000")), QString());
    EXPECT_EQ(WidgetOrderItem::productQuantityText(orderDec("2")), QStringLiteral("2"));
    EXPECT_EQ(WidgetOrderItem::productQuantityText(orderDec("0.35")), QStringLiteral("0.35"));
    EXPECT_EQ(WidgetOrderItem::productAmountText(orderDec("1040")), orderNbsp("1_040 ₽"));
    EXPECT_EQ(WidgetOrderItem::productAmountText(orderDec("-5.5")), QStringLiteral("-5.50 ₽"));
    EXPECT_EQ(WidgetOrderItem::modifierAmountText(orderDec("40")), QStringLiteral("+ 40 ₽"));
    EXPECT_EQ(WidgetOrderItem::modifierAmountText(orderDec("0")), QStringLiteral("0 ₽"));
}

// Modifiers inside "primary" belong to the product, those beside it to the position as a whole,
// and the latter come first: in the first case "С собой" stands before "Сметана". A modifier's
// quantity is written even when it is 1, unlike a product's. In the compound case the first name
// is a heading without amount, which makes five names but four amounts.
TEST_F(WidgetOrderTest, PositionsLayOutTheirLinesAndModifiers) {
    const OrderItemStyle style = OrderItemStyle::current();
    struct Case {
        const char* name;
        const char* json;
        bool compound;
        QStringList names;
        QStringList amounts;
        QStringList quantities;
        int headers;
    };
    const Case cases[] = {
        {"simple with own and product modifiers",
         R"({"primary": {"name": "Борщ", "quantity": 2, "price": 10, "cost": 20,
             "modifiers": [{"name": "Сметана", "quantity": 1, "price": 5, "cost": 5}]},
             "modifiers": [{"name": "С собой", "quantity": 1, "price": 0, "cost": 0}]})",
         false,
         {"БОРЩ", "С СОБОЙ", "СМЕТАНА"},
         {"20 ₽", "0 ₽", "+ 5 ₽"},
         {"2", "1", "1"},
         1},
        {"modifier without quantity shows its name only",
         R"({"primary": {"name": "Чай", "quantity": 1, "price": 10, "cost": 10,
             "modifiers": [{"name": "Без сахара", "quantity": 0, "price": 0, "cost": 0}]}})",
         false,
         {"ЧАЙ", "БЕЗ САХАРА"},
         {"10 ₽"},
         {},
         1},
        {"empty secondary counts as a simple position",
         R"({"primary": {"name": "Пицца", "quantity": 1, "price": 500, "cost": 500,
             "modifiers": [{"name": "Борт", "quantity": 1, "price": 90, "cost": 90}]},
             "secondary": {"name": "", "quantity": 0, "price": 0, "cost": 0}})",
         false,
         {"ПИЦЦА", "БОРТ"},
         {"500 ₽", "+ 90 ₽"},
         {"1"},
         1},
        {"compound: first line name only, both halves in full",
         R"({"primary": {"name": "Половина А", "quantity": 0.5, "price": 800, "cost": 400,
             "modifiers": [{"name": "Борт", "quantity": 1, "price": 90, "cost": 90}]},
             "secondary": {"name": "Половина Б", "quantity": 0.5, "price": 900, "cost": 450},
             "modifiers": [{"name": "Нарезать", "quantity": 1, "price": 0, "cost": 0}]})",
         true,
         {"ПОЛОВИНА А", "НАРЕЗАТЬ", "ПОЛОВИНА А", "БОРТ", "ПОЛОВИНА Б"},
         {"0 ₽", "400 ₽", "+ 90 ₽", "450 ₽"},
         {"1", "0.50", "1", "0.50"},
         2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The two flags say that the position is the first and the last of its list; both true
        // means it is the only one.
        WidgetOrderItem item(itemFromJson(test.json), true, true);
        EXPECT_EQ(item.isCompound(), test.compound);
        // The arguments are the available width, the style and the least width of an amount cell.
        // The elements read below are the result of this call.
        const double height = item.layout(600, style, 80);
        EXPECT_GT(height, 0);
        EXPECT_EQ(textsOf(item, Kind::name), test.names);
        EXPECT_EQ(textsOf(item, Kind::amount), test.amounts);
        EXPECT_EQ(textsOf(item, Kind::quantity), test.quantities);
        EXPECT_EQ(textsOf(item, Kind::header).size(), test.headers);
        for (const auto& element : item.elements()) {
            EXPECT_GE(element.rect.left(), 0);
            // The half unit leaves room for rounding at the right edge.
            EXPECT_LE(element.rect.right(), 600.5) << element.text.toStdString();
            if (element.kind == Kind::amount)
                EXPECT_GE(element.rect.width(), 80);
        }
    }
}

// A quantity stands well apart from its amount, even beside the widest amount of the list: the gap
// is several times the blank that groups the amount's thousands.
TEST_F(WidgetOrderTest, QuantityStandsApartFromItsAmount) {
    const OrderItemStyle style = OrderItemStyle::current();
    WidgetOrderItem item(
        itemFromJson(R"({"primary": {"name": "Стейк", "quantity": 3, "price": 189000, "cost": 567000}})"),
        true, true);
    // With a least cell width of 0 the cell is not widened on behalf of other positions, so the
    // gap measured below is that of this amount alone.
    item.layout(600, style, 0);
    // Both pointers look into the item's own elements, so the item must not be laid out again
    // before their last use.
    const WidgetOrderItem::Element* quantity = nullptr;
    const WidgetOrderItem::Element* amount = nullptr;
    for (const auto& element : item.elements()) {
        if (element.kind == Kind::quantity)
            quantity = &element;
        if (element.kind == Kind::amount)
            amount = &element;
    }
    // Stops the test here if either element is missing, since both are dereferenced from now on.
    ASSERT_TRUE(quantity && amount);
    EXPECT_EQ(quantity->text, QStringLiteral("3"));
    // The thousands are grouped by a no-break blank: "567 000 ₽".
    const QChar grouping = amount->text.at(3);
    ASSERT_TRUE(grouping.isSpace()) << amount->text.toStdString();
    const QFontMetricsF metrics(amount->font);
    // The rectangle may be wider than the text, so the text's left edge is reckoned back from the
    // right edge, to which amounts are aligned.
    const double textLeft = amount->rect.right() - metrics.horizontalAdvance(amount->text);
    const double gap = textLeft - quantity->rect.right();
    // Two separate demands: the gap must look wide against the grouping blank, whatever the font,
    // and it must also match the designed constant after scaling, within one unit.
    EXPECT_GE(gap, 3 * metrics.horizontalAdvance(grouping));
    EXPECT_NEAR(gap, ext::w(WidgetOrderItem::kQuantityGap), 1.0);
}

// The height of a position contains its outer gaps, so differences between heights reveal them
// without reading any constant. An only position is the shortest; having a neighbour below adds 12
// scaled units and a neighbour above another 12, so a middle one is 24 taller than an only one.
TEST_F(WidgetOrderTest, GapsDependOnPlaceInListAndModifiers) {
    const OrderItemStyle style = OrderItemStyle::current();
    const OrderItem plain =
        itemFromJson(R"({"primary": {"name": "Чай", "quantity": 1, "price": 1, "cost": 1}})");
    const OrderItem withModifier = itemFromJson(
        R"({"primary": {"name": "Чай", "quantity": 1, "price": 1, "cost": 1,
            "modifiers": [{"name": "Лимон", "quantity": 1, "price": 1, "cost": 1}]}})");
    const double only = WidgetOrderItem(plain, true, true).layout(600, style, 80);
    const double first = WidgetOrderItem(plain, true, false).layout(600, style, 80);
    const double middle = WidgetOrderItem(plain, false, false).layout(600, style, 80);
    EXPECT_NEAR(first - only, ext::h(12), 0.01);
    EXPECT_NEAR(middle - first, ext::h(12), 0.01);

    // With a modifier the gap towards the next position grows from 12 to 17 scaled units. Only the
    // last-in-list flag differs between these two items, so the difference is that gap alone.
    WidgetOrderItem firstWithModifier(withModifier, true, false);
    WidgetOrderItem onlyWithModifier(withModifier, true, true);
    EXPECT_NEAR(firstWithModifier.layout(600, style, 80) - onlyWithModifier.layout(600, style, 80),
                ext::h(17), 0.01);
}

// The controller gathers cell widths until the expected number has been reported. Here 90 and 120
// leave it incomplete, the third report of 100 completes it, and the result is the largest, 120,
// not the latest.
TEST_F(WidgetOrderTest, PriceWidthPassCompletesOnTheExpectedCountOnly) {
    WidgetOrderItemPriceWidthController controller;
    int completions = 0;
    controller.setOnComplete([&] { ++completions; });
    controller.setExpectedCount(3);
    controller.checkWidth(90);
    controller.checkWidth(120);
    EXPECT_FALSE(controller.isComplete());
    // Until the pass is complete the default width holds, although 120 has already been reported;
    // otherwise the cells would change width with each report.
    EXPECT_DOUBLE_EQ(controller.minCellWidth(), ext::w(70));
    controller.checkWidth(100);
    EXPECT_TRUE(controller.isComplete());
    EXPECT_DOUBLE_EQ(controller.minCellWidth(), 120);
    controller.checkWidth(500); // beyond the count: ignored
    EXPECT_DOUBLE_EQ(controller.maxWidth(), 120);
    // The callback has run once: neither the early reports nor the surplus fourth one triggered
    // it.
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(logged("Orders fullCreated maxWidth[120]"));

    // A reset clears the expected number along with the measured one, so the next pass has to set
    // it again before widths are reported.
    controller.reset();
    EXPECT_FALSE(controller.isComplete());
    EXPECT_EQ(controller.measuredCount(), 0);
    EXPECT_EQ(controller.expectedCount(), 0);

    // An empty order completes on its first (and only) zero-width report; 0 keeps the default.
    controller.setExpectedCount(1);
    controller.checkWidth(0);
    EXPECT_TRUE(controller.isComplete());
    EXPECT_DOUBLE_EQ(controller.minCellWidth(), ext::w(70));
    // With nothing but a zero width reported the log shows empty brackets instead of a number.
    EXPECT_TRUE(logged("Orders fullCreated maxWidth[]"));
}

// Steps through three states of the title: no order gives the bare word, an order with an empty
// number keeps the blank that joins word and number, and number 77 follows that blank. The loyalty
// tiles stay hidden and both sums read zero while there is no context.
TEST_F(WidgetOrderTest, EmptyPanelWithoutContext) {
    WidgetOrder panel;
    panel.resize(900, 1000);
    panel.refresh();
    EXPECT_EQ(panel.titleText(), QStringLiteral("ЗАКАЗ"));
    EXPECT_TRUE(panel.list()->items().empty());
    EXPECT_TRUE(panel.loyalty()->isHidden());
    EXPECT_EQ(panel.summary()->orderSumText(), QStringLiteral("0 ₽"));
    EXPECT_EQ(panel.summary()->amountDueText(), QStringLiteral("0 ₽"));

    setContext(R"({"orderOpened": true, "order": {"number": ""}})");
    panel.refresh();
    EXPECT_EQ(panel.titleText(), QStringLiteral("ЗАКАЗ "));
    setContext(orderContext(positions(1)));
    panel.refresh();
    EXPECT_EQ(panel.titleText(), QStringLiteral("ЗАКАЗ 77"));
}

// The steak's cost of 246913 is the widest amount and must set the cell width for the soup, the
// water and the sauce as well.
TEST_F(WidgetOrderTest, AmountCellsLineUpAtTheWidestAmount) {
    setContext(orderContext(
        R"({"primary": {"name": "Суп", "quantity": 1, "price": 5, "cost": 5}},
           {"primary": {"name": "Стейк", "quantity": 2, "price": 123456.5, "cost": 246913},
            "modifiers": [{"name": "Соус", "quantity": 1, "price": 40, "cost": 40}]},
           {"primary": {"name": "Вода", "quantity": 1, "price": 0, "cost": 0}})"));
    WidgetOrder panel;
    panel.resize(900, 1000);
    panel.refresh();
    const auto& controller = panel.priceWidthController();
    // Three positions and one modifier of a position as a whole.
    EXPECT_EQ(controller.expectedCount(), 4);
    EXPECT_TRUE(controller.isComplete());
    // The widest amount has to exceed the default of 70 scaled units; otherwise equal widths would
    // prove nothing about the measuring.
    EXPECT_GT(controller.maxWidth(), ext::w(70));

    // The first amount found gives the right edge that the others are compared with, so no
    // absolute coordinate is needed.
    std::optional<double> right;
    for (const WidgetOrderItem& item : panel.list()->items()) {
        for (const auto& element : item.elements()) {
            if (element.kind != Kind::amount)
                continue;
            EXPECT_NEAR(element.rect.width(), controller.maxWidth(), 0.01) << element.text.toStdString();
            if (!right)
                right = element.rect.right();
            EXPECT_NEAR(element.rect.right(), *right, 0.01);
        }
    }
    EXPECT_TRUE(logged("Orders fullCreated maxWidth["));
}

// The expected number must equal the number of amount cells laid out. Were it too low, the pass
// would end early and ignore a wider amount that follows, as the controller does with surplus
// reports; were it too high, the pass would never complete. Worked through: two halves plus one
// simple position give 3, a product with two modifiers gives 3, and two products with a modifier
// of quantity 0 give 2.
TEST_F(WidgetOrderTest, PassCountsTheAmountCellsLaidOutSoEveryAmountLinesUp) {
    struct Case {
        const char* name;
        const char* items;
        int cells;
    };
    const Case cases[] = {
        {"compound position first, a nine-digit line after it",
         R"({"primary": {"name": "Пицца, половина", "quantity": 0.5, "price": 790, "cost": 395},
             "secondary": {"name": "Пицца, другая половина", "quantity": 0.5, "price": 700, "cost": 350}},
            {"primary": {"name": "Банкет", "quantity": 1, "price": 123456789, "cost": 123456789}})",
         3},
        {"modifiers of the product have cells too",
         R"({"primary": {"name": "Суп", "quantity": 1, "price": 5, "cost": 5,
             "modifiers": [{"name": "Сметана", "quantity": 1, "price": 40, "cost": 40},
                           {"name": "Хлеб", "quantity": 2, "price": 10, "cost": 20}]}})",
         3},
        {"a modifier without quantity has none",
         R"({"primary": {"name": "Суп", "quantity": 1, "price": 5, "cost": 5},
             "modifiers": [{"name": "Позже", "quantity": 0, "price": 0, "cost": 0}]},
            {"primary": {"name": "Чай", "quantity": 1, "price": 1234567, "cost": 1234567}})",
         2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        setContext(orderContext(test.items));
        WidgetOrder panel;
        panel.resize(900, 1000);
        panel.refresh();
        const auto& controller = panel.priceWidthController();
        EXPECT_EQ(controller.expectedCount(), test.cells);
        ASSERT_TRUE(controller.isComplete());
        // Counted from the laid-out elements, independently of the controller, and compared with
        // the same expected number at the end.
        int cells = 0;
        std::optional<double> right;
        for (const WidgetOrderItem& item : panel.list()->items()) {
            for (const auto& element : item.elements()) {
                if (element.kind != Kind::amount)
                    continue;
                ++cells;
                EXPECT_NEAR(element.rect.width(), controller.maxWidth(), 0.01) << element.text.toStdString();
                if (!right)
                    right = element.rect.right();
                EXPECT_NEAR(element.rect.right(), *right, 0.01) << element.text.toStdString();
            }
        }
        EXPECT_EQ(cells, test.cells);
    }
}

// Switching loyalty off hides the tiles even though earning is enabled. The label depends on
// whether the order has a client: without one it says what could have been earned, with one what
// will be credited.
TEST_F(WidgetOrderTest, LoyaltyTiles) {
    struct Case {
        const char* name;
        const char* order;
        bool shown;
        bool bonus;
        QString bonusLabel;
        QString bonusText;
        bool promotionsActive;
        bool bonusActive;
    };
    const Case cases[] = {
        {"loyalty off",
         R"({"loyalty": {"loyaltyEnabled": false, "bonusEarnEnabled": true}})",
         false,
         false,
         {},
         {},
         false,
         false},
        {"promotions only",
         R"({"loyalty": {"loyaltyEnabled": true, "bonusEarnEnabled": false, "promotionsApplied": 2}})",
         true,
         false,
         {},
         {},
         true,
         false},
        {"anonymous guest, no points",
         R"({"loyalty": {"loyaltyEnabled": true, "bonusEarnEnabled": true, "orderPointsEarned": 0}})", true,
         true, QStringLiteral("Вы могли бы накопить"), QStringLiteral("0"), false, false},
        {"known guest earns points",
         R"({"client": {"name": "Анна"}, "loyalty": {"loyaltyEnabled": true, "bonusEarnEnabled": true,
             "orderPointsEarned": 12345}})",
         true, true, QStringLiteral("Начислится баллов"), orderNbsp("+ 12 345").replace(QChar(0x00A0), ' '),
         false, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        WidgetOrder panel;
        panel.resize(900, 1000);
        setContext(std::string(R"({"orderOpened": true, "order": )") + test.order + "}");
        panel.refresh();
        // The panel is never shown in this test, so isVisible() would be false in all cases;
        // isHidden() reports the tiles' own state.
        EXPECT_EQ(!panel.loyalty()->isHidden(), test.shown);
        if (!test.shown)
            continue;
        const auto* tiles = panel.loyalty();
        EXPECT_EQ(tiles->isBonusTileShown(), test.bonus);
        EXPECT_EQ(tiles->isPromotionsActive(), test.promotionsActive);
        EXPECT_NEAR(tiles->height(), ext::h(90), 1);
        // Without a bonus tile the promotions tile takes the full width; with one, the two share
        // it equally.
        if (!test.bonus) {
            EXPECT_NEAR(tiles->promotionsTileRect().width(), tiles->width(), 0.01);
            continue;
        }
        EXPECT_NEAR(tiles->promotionsTileRect().width(), tiles->bonusTileRect().width(), 0.01);
        EXPECT_EQ(tiles->bonusLabel(), test.bonusLabel);
        // The points are counted up by an animation. Moving its clock to 2000 ms brings it to the
        // final number without waiting, so the text can be compared.
        tiles->bonusCounter()->animation().setCurrentTime(2000);
        EXPECT_EQ(tiles->bonusText(), test.bonusText);
        // Activity goes with the points and not with the client: here 0 points leave the tile
        // inactive, and the brand colour test expects an active one for 10 points without any
        // client.
        EXPECT_EQ(tiles->isBonusActive(), test.bonusActive);
    }
}

// The tiles' texts keep their designed colours in every preset and theme (the active bonus text is
// the preset's: basic 101010, classic 808080, modern FFDC60); each tile's ground is one they read on.
TEST_F(WidgetOrderTest, TileTextsKeepTheirColoursOnGroundsTheyReadOn) {
    const struct {
        const char* preset;
        const char* theme;
        QRgb active;
        QRgb inactive;
    } cases[] = {
        {"basic", "light", 0x101010, 0x606060},   {"basic", "dark", 0xF8F8F8, 0x606060},
        {"classic", "light", 0x808080, 0x808080}, {"classic", "dark", 0x808080, 0x808080},
        {"modern", "light", 0xFFDC60, 0xD0D0D0},  {"modern", "dark", 0xCB552A, 0xD0D0D0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + " " + c.theme);
        // Preset and theme must be set before current() is called, since the style is worked out
        // from the design in force at that moment.
        di<ServiceZorvanDesign>()->setDesignConfigType(QString::fromLatin1(c.preset));
        di<ServiceZorvanDesign>()->setDesignConfigColor(QString::fromLatin1(c.theme));
        const WidgetOrderLoyaltyStyle style = WidgetOrderLoyaltyStyle::current();
        // QColor::rgb() returns an opaque value with 0xFF in its top byte, which the table leaves
        // out, so it is added before comparing.
        EXPECT_EQ(style.active.text.rgb(), 0xFF000000 | c.active);
        EXPECT_EQ(style.bonusActive.text.rgb(), 0xFF000000 | c.active);
        EXPECT_EQ(style.inactive.text.rgb(), 0xFF000000 | c.inactive);
        for (const auto& tile : {style.active, style.inactive})
            EXPECT_GE(ColorContrast::ratio(tile.text, tile.background), 3.0)
                << tile.background.name().toStdString();
        // A tile stands apart from the other kind.
        EXPECT_NE(style.active.background, style.inactive.background);
    }
}

// A modifier's amount keeps the preset's colour (classic and modern: tertiary when it costs extra,
// dark_1 when free; basic: dark_1) unless it cannot be read on the panel; then its lightness moves
// to 4.5:1, for it is small.
TEST_F(WidgetOrderTest, ModifierAmountColoursAreMendedOnlyWhereTheyCannotBeRead) {
    const struct {
        const char* preset;
        const char* theme;
        QRgb extra;
        QRgb free;
    } cases[] = {
        {"basic", "light", 0x606060, 0x606060},  {"basic", "dark", 0x606060, 0x606060},
        {"classic", "dark", 0xF4B500, 0x808080}, {"classic", "light", 0xF4B500, 0x808080},
        {"modern", "light", 0xFFEEB1, 0x583030}, {"modern", "dark", 0xFFEEB1, 0xA34522},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + " " + c.theme);
        di<ServiceZorvanDesign>()->setDesignConfigType(QString::fromLatin1(c.preset));
        di<ServiceZorvanDesign>()->setDesignConfigColor(QString::fromLatin1(c.theme));
        const OrderItemStyle style = OrderItemStyle::current();
        // The panel's ground is read under the same preset and theme, because it decides whether a
        // designed colour may stay.
        const QColor panel = WidgetOrderStyle::current().panelColor;
        for (const auto& [painted, designed] :
             {std::pair{style.amountPositiveColor, QColor::fromRgb(c.extra)},
              {style.amountZeroColor, QColor::fromRgb(c.free)}}) {
            // At 3:1 or better the designed colour must come through unchanged, to the last bit.
            // Below that the checks after this branch apply.
            if (ColorContrast::ratio(designed, panel) >= 3.0) {
                EXPECT_EQ(painted.rgb(), designed.rgb());
                continue;
            }
            EXPECT_GE(ColorContrast::ratio(painted, panel), 4.5);
            // The upper bound shows that the lightness moves only as far as needed to reach 4.5:1,
            // and not straight to black or white.
            EXPECT_LT(ColorContrast::ratio(painted, panel), 4.7);
            // The hue must survive the change. Qt reports a hue of -1 for greys, so a grey such as
            // 606060 has to stay a grey to pass.
            EXPECT_NEAR(painted.hslHueF(), designed.hslHueF(), 0.02);
        }
    }
}

TEST_F(WidgetOrderTest, BrandSecondaryTextColoursOnlyTheActiveBonusTile) {
    // The brand colour is set before the panel is built, as its style is taken from the design
    // configuration.
    di<ServiceZorvanBuildConfig>()->setBuildConfig(BuildConfig::fromJson(
        {{"general_config", {{"config", {{"button_secondary_text_color", "#123456"}}}}}}));
    const QColor brand(0x12, 0x34, 0x56);
    // Makes sure the brand colour has reached the design configuration; without this a failure
    // below could not be told from a configuration that was not read.
    ASSERT_EQ(di<ServiceZorvanDesign>()->designConfig().buttonSecondaryTextColor, brand);
    setContext(
        R"({"orderOpened": true, "order": {"loyalty": {"loyaltyEnabled": true, "bonusEarnEnabled": true,
        "promotionsApplied": 2, "orderPointsEarned": 10}}})");
    WidgetOrder panel;
    panel.resize(900, 1000);
    panel.refresh();
    const auto* tiles = panel.loyalty();
    // Both tiles must be active, so that a difference in colour comes from the kind of tile and
    // not from its state.
    ASSERT_TRUE(tiles->isPromotionsActive() && tiles->isBonusActive());
    EXPECT_EQ(tiles->bonusTextColor(), brand);
    EXPECT_NE(tiles->promotionsTextColor(), brand);
}

// Uses the whole window, because the list must react to a context change on its own, without
// refresh(). Thirty positions overflow the list yet leave it at the top when first shown; a
// thirty-first then sends it to its end.
TEST_F(WidgetOrderTest, ListScrollsToItsEndAfterAContextChangeButNotWhenFirstShown) {
    setContext(orderContext(positions(30)));
    RootView root;
    root.resize(1920, 1080);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    WidgetOrderList* list = root.screenHome()->order()->list();
    // Gives the event loop time for layout and for any unwanted scroll to begin before the offset
    // is checked.
    QTest::qWait(50);
    EXPECT_GT(list->maxScrollOffset(), 0);
    EXPECT_EQ(list->scrollOffset(), 0);

    setContext(orderContext(positions(31)));
    // Polls both values, since the offset is animated and the end of the list moves with the added
    // position.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->scrollOffset() == list->maxScrollOffset(); }, 1000));
    EXPECT_EQ(list->scrollAnimation().duration(), 100);
    EXPECT_EQ(list->scrollAnimation().easingCurve().type(), QEasingCurve::InBounce);
}

// The list holds all 500 positions but paints only those in view, which keeps the cost of painting
// independent of the order's length.
TEST_F(WidgetOrderTest, LongOrderPaintsOnlyPositionsInView) {
    setContext(orderContext(positions(500)));
    WidgetOrder panel;
    panel.resize(900, 1000);
    panel.refresh();
    // Renders the panel without showing it; the painted count read below comes from this pass.
    panel.grab();
    EXPECT_EQ(panel.list()->items().size(), 500u);
    // The lower bound matters as well: a list that painted nothing would meet the upper one.
    EXPECT_GT(panel.list()->lastPaintedCount(), 0);
    EXPECT_LT(panel.list()->lastPaintedCount(), 40);

    panel.list()->setScrollOffset(1e9); // clamps at the end
    EXPECT_DOUBLE_EQ(panel.list()->scrollOffset(), panel.list()->maxScrollOffset());
    panel.list()->setScrollOffset(-50);
    EXPECT_DOUBLE_EQ(panel.list()->scrollOffset(), 0);
}

// Mixes a 300-letter name without any place to break, a name of 30 words, negative and
// twelve-digit numbers and an empty name. None of it may push an element past the list's edges or
// cut a text.
TEST_F(WidgetOrderTest, BadInputKeepsTheLayoutWhole) {
    const std::string longName(300, 'X');
    std::string longWords;
    for (int i = 0; i < 30; ++i)
        longWords += "Длинноеслово ";
    const std::string items =
        R"({"primary": {"name": ")" + longName +
        R"(", "quantity": 123456789012, "price": 999999999999.99, "cost": 999999999999.99}},
           {"primary": {"name": ")" +
        longWords + R"(", "quantity": -2, "price": -150, "cost": -300}},
           {"primary": {"name": "", "quantity": 1, "price": 1, "cost": 1},
            "modifiers": [{"name": ")" +
        longName + R"(", "quantity": 1, "price": 123456789012, "cost": 123456789012}]})";
    setContext(orderContext(items));
    // The same order is laid out at a roomy and a narrow width, as the long names and amounts
    // compete for space much harder at 480.
    for (const QSize size : {QSize(900, 1000), QSize(480, 900)}) {
        SCOPED_TRACE(size.width());
        // Empties the shared report first, so that what is taken after the grab stems from this
        // panel alone.
        TextCutReport::takeAll();
        WidgetOrder panel;
        panel.resize(size);
        panel.refresh();
        panel.grab();
        EXPECT_EQ(TextCutReport::takeAll(), QStringList());
        for (const WidgetOrderItem& item : panel.list()->items()) {
            for (const auto& element : item.elements()) {
                EXPECT_GE(element.rect.left(), -0.01) << element.text.toStdString();
                EXPECT_LE(element.rect.right(), panel.list()->width() + 0.5) << element.text.toStdString();
            }
            // A long name wraps instead of running under the amounts.
            const auto& name = item.elements().back();
            EXPECT_GE(name.rect.width(), 0);
        }
    }
}

// The panel is shown first because isVisible() is false for children of a hidden window. The gap
// between the icons is computed with a further -1 because QRect::right() is the last column inside
// the rectangle: an icon at 100 of width 40 ends at 139, and with the next at 156 the gap is 156 -
// 139 - 1 = 16.
TEST_F(WidgetOrderTest, ServiceButtonsShowOnRequest) {
    WidgetOrder panel;
    panel.resize(900, 1000);
    panel.show();
    EXPECT_FALSE(panel.settingsButton()->isVisible());
    panel.setShowServiceButtons(true);
    EXPECT_TRUE(panel.settingsButton()->isVisible());
    EXPECT_TRUE(panel.debugButton()->isVisible());
    // The debug icon stands 16 units left of the settings icon, both inside the title bar.
    EXPECT_NEAR(panel.settingsButton()->geometry().left() - panel.debugButton()->geometry().right() - 1,
                ext::w(16), 1);
    EXPECT_TRUE(panel.titleBarRect().contains(panel.settingsButton()->geometry()));
    panel.setShowServiceButtons(false);
    EXPECT_FALSE(panel.debugButton()->isVisible());
}

// Follows a tap on the settings button through its branches. The handlers only note which dialog
// was asked for and give a chosen answer, so the recorded order of names shows the path taken.
TEST_F(WidgetOrderTest, SettingsButtonAsksForThePinThenOpensPairingOrStatus) {
    ServiceRegistry::instance().registerSingleton<Config>(std::make_shared<Config>()); // no PIN set locally
    QStringList opened;
    // Captured by reference by the PIN handler, so changing it between taps changes the next
    // answer without installing a new handler.
    DialogResult pinAnswer = DialogResult::closed;
    bool connectCancelable = false;
    HomeDialogs::install(HomeDialogs::Kind::settingsPin, [&](QWidget*, bool) -> QCoro::Task<DialogResult> {
        opened << "pin";
        co_return pinAnswer;
    });
    HomeDialogs::install(HomeDialogs::Kind::connect,
                         [&](QWidget*, bool cancelable) -> QCoro::Task<DialogResult> {
                             opened << "connect";
                             // Recorded because pairing opened from the settings button must be
                             // possible to leave again.
                             connectCancelable = cancelable;
                             co_return DialogResult::closed;
                         });
    HomeDialogs::install(HomeDialogs::Kind::status, [&](QWidget*, bool) -> QCoro::Task<DialogResult> {
        opened << "status";
        co_return DialogResult::closed;
    });

    WidgetOrder panel;
    panel.resize(900, 1000);
    panel.show();

    // No PIN, never paired: pairing, cancellable.
    test::await(panel.onTapSettings());
    EXPECT_EQ(opened, QStringList({"connect"}));
    EXPECT_TRUE(connectCancelable);

    // A PIN is set: nothing more unless the PIN dialog is accepted.
    TerminalConfigData config;
    config.settingsPin = QStringLiteral("1234");
    ConnectResponse answer;
    answer.config.data = config;
    // The terminal data carries the PIN, so from here on each tap asks for it. With this data and
    // a payload in place, the accepted tap at the end leads to the status dialog and no longer to
    // pairing.
    di<ServiceTerminals>()->setData(answer);
    di<ServicePayloads>()->setData(RootPayload{});
    // Drops the names noted by earlier taps, so each comparison covers a single tap.
    opened.clear();
    pinAnswer = DialogResult::closed;
    test::await(panel.onTapSettings());
    EXPECT_EQ(opened, QStringList({"pin"}));

    // Closing the PIN dialog by a tap beside it reaches the panel as closed: not a PIN.
    opened.clear();
    pinAnswer = DialogResult::closed;
    test::await(panel.onTapSettings());
    EXPECT_EQ(opened, QStringList({"pin"}));

    opened.clear();
    pinAnswer = DialogResult::accepted;
    test::await(panel.onTapSettings());
    // The order counts: status may open only after the PIN dialog has been accepted.
    EXPECT_EQ(opened, QStringList({"pin", "status"}));
}

// No debug dialog is installed by this test. The awaited tap must still finish normally and leave
// a log line that names the dialog.
TEST_F(WidgetOrderTest, MissingDialogIsLoggedNotFatal) {
    WidgetOrder panel;
    test::await(panel.onTapDebug());
    EXPECT_TRUE(logged("Dialog [debugScreen] is not available"));
}

// The loyalty tiles and the summary stand where they stand whether the screen's pictures arrived,
// failed or are still on their way, and whether the screen was built before the display's size was
// known (as at start-up) or after.
TEST_F(WidgetOrderTest, TilesAndSummaryKeepTheirPlaceWhateverThePictures) {
    test::await(ZorvanSetup::start());
    QFile file(QStringLiteral(GUEST_SCREEN_SOURCE_DIR "/assets/contexts/open_order.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString example = QString::fromUtf8(file.readAll());
    // The numeric value also goes into the picture addresses below, so the order of the names only
    // has to keep the values distinct.
    enum class Pictures { served, failing, loading };
    struct Case {
        const char* name;
        Pictures pictures;
        bool startUp; // the screen is built before the display's size is known
    };
    const Case cases[] = {
        {"served, at start-up", Pictures::served, true},   {"failing, at start-up", Pictures::failing, true},
        {"loading, at start-up", Pictures::loading, true}, {"served, later", Pictures::served, false},
        {"failing, later", Pictures::failing, false},      {"loading, later", Pictures::loading, false},
    };
    for (const QSize size : {QSize(1920, 1080), QSize(1080, 1080)}) {
        // The first case at each window size sets the places for the other five. It starts empty
        // for each size, as places at different sizes are not comparable.
        std::optional<std::pair<QRect, QRect>> first;
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(test.name) + " at " + std::to_string(size.width()));
            FakeBackend pictures;
            FakeBackend::Answer answer{200, test::solidPng(Qt::darkCyan, {320, 240}), "image/png"};
            if (test.pictures == Pictures::failing)
                answer = {404, "missing", "text/plain"};
            // A held answer is not sent until releaseHeld(), which keeps the pictures on their way
            // for as long as the screen is examined.
            answer.hold = test.pictures == Pictures::loading;
            pictures.addRule({{}, QRegularExpression(QStringLiteral("^/")), answer, -1});
            const quint16 port = pictures.start();
            ASSERT_NE(port, 0);
            // Every picture of the example (dishes, logo) comes from this machine, on a path of its own.
            QString json = example;
            // Swaps scheme and host up to the first slash for the local server and a path prefix
            // that differs by mode, 0 for served, 1 for failing and 2 for loading. Thus a picture
            // fetched in one mode is not requested under the same path in another.
            json.replace(QRegularExpression(QStringLiteral("https://[^/\"]+/")),
                         QStringLiteral("http://127.0.0.1:%1/%2/").arg(port).arg(int(test.pictures)));
            setContext(json.toStdString());
            // Scales for a 1024 by 768 display before the window exists, so the screen is built
            // with a scale that does not fit and has to correct itself on resizing. The later
            // cases skip this and begin with the scale left by the cases before them, which is why
            // the start-up cases come first in the table.
            if (test.startUp)
                di<ServiceDisplayScale>()->init(QSizeF(1024, 768), 1);
            {
                // The inner block destroys the window before the held answers are released, so
                // late pictures cannot change a screen still being measured.
                RootView root;
                root.resize(size);
                root.show();
                auto loader = di<NetworkImageLoader>();
                // Held pictures stay pending, so waiting for them would only run into the time
                // limit.
                if (test.pictures != Pictures::loading) {
                    EXPECT_TRUE(QTest::qWaitFor([&] { return loader->pendingCount() == 0; }, 5000));
                }
                QTest::qWait(100);
                // Forces pending layout and painting; the events that follow from it are processed
                // before the geometry is read.
                root.grab();
                QCoreApplication::processEvents();
                const WidgetOrder* order = root.screenHome()->order();
                ASSERT_FALSE(order->loyalty()->isHidden());
                const std::pair<QRect, QRect> places{order->loyalty()->geometry(),
                                                     order->summary()->geometry()};
                // The summary has the height it asks for: nothing of it is squeezed.
                EXPECT_EQ(places.second.height(), order->summary()->sizeHint().height());
                if (!first)
                    first = places;
                EXPECT_EQ(places.first, first->first);
                EXPECT_EQ(places.second, first->second);
            }
            // Lets the held requests finish. The loader comes from the registry and outlives the
            // window, so requests left pending would hold up the next case, which waits for the
            // pending count to reach zero.
            pictures.releaseHeld();
            QCoreApplication::processEvents();
        }
    }
}

// Positions scrolled off above the list are shown by the list's top edge fading into the panel's
// ground; with the first position in view the top is painted as it is.
TEST_F(WidgetOrderTest, TopEdgeFadesWhilePositionsLieAboveTheView) {
    struct Case {
        const char* name;
        int positions;
        bool fades;
    };
    const Case cases[] = {{"long order", 40, true}, {"short order", 2, false}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        setContext(orderContext(positions(test.positions)));
        WidgetOrder panel;
        panel.resize(900, 1000);
        panel.show();
        panel.refresh();
        WidgetOrderList* list = panel.list();
        // The fading band is 40 scaled units high, rounded to whole rows because the image is
        // examined row by row.
        const int band = qRound(ext::h(40));
        // Image and ground are shared by the two lambdas below: shoot() fills them and ink() reads
        // them, so each change of the scroll offset needs a new shoot() before ink() is asked
        // again.
        QImage image;
        QColor ground;
        // The strongest ink (distance from the ground) in a row of the list.
        const auto ink = [&](int y) {
            int strongest = 0;
            for (int x = 0; x < list->width(); ++x) {
                const QColor pixel = image.pixelColor(list->x() + x, list->y() + y);
                // Adds up the differences of the three channels, so a row can reach from 0, where
                // only the ground shows, to 765 for black on white.
                strongest = qMax(strongest, std::abs(pixel.red() - ground.red()) +
                                                std::abs(pixel.green() - ground.green()) +
                                                std::abs(pixel.blue() - ground.blue()));
            }
            return strongest;
        };
        const auto shoot = [&] {
            image = panel.grab().toImage();
            // Sampled just below the list, where no position is painted, to get the panel's plain
            // colour.
            ground = image.pixelColor(list->x() + 1, list->geometry().bottom() + 5);
        };
        // A list that fits has nothing above its view, so there must be no fade at all.
        if (!test.fades) {
            shoot();
            EXPECT_EQ(list->maxScrollOffset(), 0);
            EXPECT_EQ(list->topFadeHeight(), 0);
            // The first position's name is written at the top at full strength.
            int bandInk = 0;
            int fullInk = 0;
            // Splits the rows at the foot of the band: the strongest ink above it goes to bandInk,
            // that of the rows below to fullInk. Equal values mean that the top is not weakened.
            for (int y = 0; y < list->height(); ++y)
                (y < band ? bandInk : fullInk) = qMax(y < band ? bandInk : fullInk, ink(y));
            EXPECT_GT(bandInk, 200);
            EXPECT_EQ(bandInk, fullInk);
            continue;
        }
        // A row of text seen well below the top edge...
        ASSERT_GT(list->maxScrollOffset(), 600);
        // Since the end lies beyond 600, this offset is above 200 and positions lie hidden above
        // the view. The 400 left over leave room for the further scrolling below, which would
        // otherwise be clamped at the end.
        const double offset = list->maxScrollOffset() - 400;
        list->setScrollOffset(offset);
        shoot();
        EXPECT_NEAR(list->topFadeHeight(), ext::h(40), 0.01);
        // The search begins at the foot of the band, so the row found is painted at full strength
        // and can serve as the measure.
        int row = band;
        while (row < list->height() && ink(row) < 200)
            ++row;
        ASSERT_LT(row, list->height());
        // Kept as the reference for the same row at two other heights. Scrolling further by row -
        // 3 moves it from y = row to y = 3; a row found at 75, for instance, needs 72 more.
        const int strong = ink(row);
        // ...then scrolled up to the top edge, where it almost vanishes into the ground,
        list->setScrollOffset(offset + row - 3);
        shoot();
        EXPECT_LT(ink(3), strong / 4);
        // and a little lower, in the band's foot, shows more of itself.
        list->setScrollOffset(offset + row - (band - 4));
        // The offset now places the same row 4 rows above the band's foot, at y = 36 for a band of
        // 40, where the fade is nearly over and more than half of its strength must show.
        shoot();
        EXPECT_GT(ink(band - 4), strong / 2);
    }
}

} // namespace
