/*
 * Checks how marked-up promotion and dish names become display text. Promotion names are split
 * into typed parts, which buildSpans then turns into coloured spans; dish names only have the
 * spaces in their prices replaced.
 */
#include "app/libs/zorvan_core/tools/tools_rich_text.h"

#include "app/libs/zorvan_core/brand_fixture.h"
#include "app/models/app_context.h"

using T = TextItemType;

TEST(ToolsRichText, PromotionNamesBecomeTypedParts) {
    struct Case {
        const char* name;
        int maxLines;
        QList<TextItem> expected;
    };
    // A backslash or a slash before "n" breaks the line, and maxLines 1 keeps only the first line.
    // Tags match in either case. Hiding runs from the first !hide! to the last, so "B" goes too
    // and the two outer spaces meet in "A  C". An unclosed tag covers the rest of the text, while
    // a pair with nothing inside stays literal.
    const Case cases[] = {
        {"!code!SALE10!code! Second pizza @GENERAL@free@GENERAL@",
         0,
         {{"SALE10", T::promocode, {}}, {" \nSecond pizza ", T::text, {}}, {"free", T::general, {}}}},
        {"Buy one\\nget one", 0, {{"Buy one\nget one", T::text, {}}}},
        {"Buy one/nget one", 1, {{"Buy one", T::text, {}}}},
        {"A !hide!x!hide! B !HIDE!y!hide! C", 0, {{"A  C", T::text, {}}}},
        {"@green@fresh@GREEN@", 0, {{"fresh", T::green, {}}}},
        {"@GENERAL@ all", 0, {{" all", T::general, {}}}},
        {"@GENERAL@@GENERAL@", 0, {{"@GENERAL@@GENERAL@", T::text, {}}}},
        {"  !code!!code!Half @GENERAL_V2@price @GENERAL@now@GENERAL@@GENERAL_V2@",
         0,
         // Tags apply in table order: "general" splits first, leaving a lone closing V2 tag literal.
         {{"Half ", T::text, {}},
          {"price ", T::generalV2, {}},
          {"now", T::general, {}},
          {"@GENERAL_V2@", T::text, {}}}},
        {"@BASIC_1@a @ERROR@b@ERROR@@BASIC_1@", 0, {{"a @ERROR@b@ERROR@", T::basic_1, {}}}},
        {"", 0, {{"", T::text, {}}}},
    };
    for (const Case& c : cases) {
        Promotion promotion;
        promotion.name = QString::fromUtf8(c.name);
        const QList<TextItem> items = getNameTextItems(promotion, c.maxLines);
        QStringList shown;
        for (const TextItem& item : items)
            shown << item.toString();
        EXPECT_EQ(items, c.expected) << c.name << " gave " << shown.join(", ").toStdString();
    }
}

TEST(ToolsRichText, PricesStayOnOneLine) {
    // The gaps inside the number and before the rouble sign become no-break spaces; the one before
    // the price stays ordinary, so a line can still wrap there. Without a rouble sign nothing
    // changes.
    EXPECT_EQ(ToolsRichText::prepareDishName("Soup 250 ₽"), "Soup 250\u00A0₽");
    EXPECT_EQ(ToolsRichText::prepareDishName("Set 2 990 ₽"), "Set 2\u00A0990\u00A0₽");
    EXPECT_EQ(ToolsRichText::prepareDishName("Tea 300 ml"), "Tea 300 ml");
}

class ToolsRichTextSpans : public BrandFixture {};

TEST_F(ToolsRichTextSpans, PromoCodesTakeThePresetGeneralColour) {
    applyDesign({{"preset", "modern"}});
    const QList<TextItem> items = {{"code", T::promocode, {}}, {"text", T::text, {}}, {"red", T::error, {}}};
    const auto spans = ToolsRichText::buildSpans(items, TextStyle(), true);
    ASSERT_EQ(spans.size(), 3);
    // Promo codes are shown in capitals, whatever case the name used.
    EXPECT_EQ(spans[0].text, "CODE");
    EXPECT_EQ(spans[0].color, QColor(0xFF, 0x60, 0x60)); // the light palette's general colour
    EXPECT_EQ(spans[1].color, QColor(Qt::white));
    EXPECT_EQ(spans[2].color, QColor(Qt::white)); // colour parts are marked by boxes, not letters
    // With false as the last argument the black of the given style is kept, where true gave white
    // above.
    EXPECT_EQ(ToolsRichText::buildSpans(items, TextStyle().withColor(Qt::black), false)[1].color,
              QColor(Qt::black));
}
