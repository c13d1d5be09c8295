/*
 * Checks how a text key becomes the string on screen. A lookup tries the brand's text from the
 * build configuration, then the translation table, then the built-in default. The remaining cases
 * cover upper-casing, which a design switch controls, and the choice of a Russian plural form.
 */
#include "app/app_translates.h"

#include "app/libs/zorvan_core/brand_fixture.h"
#include "app/libs/zorvan_core/translate/translate.h"
#include "common/await_task.h"

using Json = nlohmann::ordered_json;

class AppTranslatesTest : public BrandFixture {
protected:
    void setTexts(const Json& texts) {
        di<ServiceZorvanBuildConfig>()->setBuildConfig(BuildConfig::fromJson({{"texts_model", texts}}));
    }
};

TEST_F(AppTranslatesTest, DefaultsKeepTheirSpecialCharacters) {
    // This pins the number of default texts, so adding or removing one means changing it here.
    EXPECT_EQ(AppTranslatesText::values().size(), 46u);
    EXPECT_EQ(toString(AppTranslates::dialogConnectTitle), QString::fromUtf8("Подключить\u2028терминал"));
    EXPECT_EQ(toString(AppTranslates::dialogConnectMessage),
              QString::fromUtf8("Введите код, либо воспользуйтесь\nсканером QR\u2013кода"));
    EXPECT_EQ(toString(AppTranslates::connectConfirmMessage),
              QString::fromUtf8("Вы хотите подключить терминал в\u00A0ресторане %s?"));
    EXPECT_EQ(toString(AppTranslates::connectSuccessTitle),
              QString::fromUtf8("Вы подключены\nк\u00A0терминалу"));
    EXPECT_EQ(logName(AppTranslates::orderTitle), "AppTranslates.orderTitle");
}

TEST_F(AppTranslatesTest, BrandTextThenTableThenDefault) {
    // Columns are tab-separated under a header row. The ru cell of orderSummaryTotal is empty, so
    // its default "Итого" is used; alertAccept appears twice and the later row wins.
    writeAsset("assets/translate.txt",
               QByteArray("Ключ\tru\ten\norderTitle\tИз таблицы\tOrder\n"
                          "orderSummaryTotal\t\tTotal\nalertAccept\tОк\t\nalertAccept\tЯсно\t\n"));
    test::await(di<Translate>()->init());
    struct Case {
        Json entry;
        const char* expected;
    };
    const Case cases[] = {
        {"Бренд", "Бренд"},
        {{{"en", "Order"}, {"ru", "Ваш заказ"}}, "Ваш заказ"},
        {"", "Из таблицы"}, // an empty brand text counts as none
        {{{"en", "Order"}}, "Из таблицы"},
    };
    for (const Case& c : cases) {
        setTexts({{"orderTitle", c.entry}});
        EXPECT_EQ(toString(AppTranslates::orderTitle), QString::fromUtf8(c.expected)) << c.entry.dump();
    }
    EXPECT_EQ(toString(AppTranslates::orderSummaryTotal), QString::fromUtf8("Итого"));
    EXPECT_EQ(toString(AppTranslates::alertAccept), QString::fromUtf8("Ясно"));

    // The configuration accepts a number as a text; the error appears only when that text is
    // looked up.
    setTexts({{"orderTitle", 5}});
    EXPECT_ANY_THROW(toString(AppTranslates::orderTitle));
}

TEST_F(AppTranslatesTest, CapitalsFollowTheDesign) {
    setTexts(Json::object());
    EXPECT_EQ(toUpperCaseIfDefault(AppTranslates::orderTitle), QString::fromUtf8("ЗАКАЗ"));
    // This replaces the whole configuration, and with no brand text the default is still the one
    // shown.
    applyDesign({{"caps", "false"}});
    EXPECT_EQ(toUpperCaseIfDefault(AppTranslates::orderTitle), QString::fromUtf8("Заказ"));
}

TEST_F(AppTranslatesTest, PointsNounFollowsRussianPluralRules) {
    // The last two digits decide: 21 and 101 take the form for one, but 11 and 111 do not, and 12
    // takes the form for many although it ends in 2. A fraction such as 1.5 has a case of its own.
    const std::pair<double, const char*> cases[] = {
        {0, "Баллов"},  {1, "Балл"},     {2, "Балла"},    {3, "Балла"},  {5, "Баллов"},
        {11, "Баллов"}, {12, "Баллов"},  {21, "Балл"},    {22, "Балла"}, {25, "Баллов"},
        {101, "Балл"},  {111, "Баллов"}, {1.5, "Баллов"},
    };
    for (const auto& [count, expected] : cases)
        EXPECT_EQ(pluralBonus(count), QString::fromUtf8(expected)) << count;
    EXPECT_EQ(plural(1.5, "z", "o", "t", "f", "m", "other"), "other");
    // Distinct strings reveal which argument was picked: 22 gives the fourth, "f", and not the
    // third, "t".
    EXPECT_EQ(plural(22, "z", "o", "t", "f", "m", "other"), "f");
    EXPECT_EQ(plural(14, "z", "o", "t", "f", "m", "other"), "m");
}
