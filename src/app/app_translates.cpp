/*
 * Resolves a text key to the wording on display, with one static table supplying the Russian
 * defaults. toString tries the brand's texts through _getBuildConfigTranslate, then the Translate
 * service, then the table. Each service is checked for registration first, so texts can be asked
 * for before those services exist. Upper casing and the plural forms of the points noun build on
 * toString, and each call looks the wording up afresh.
 */
#include "app/app_translates.h"

#include "app/libs/zorvan_core/services/service_zorvan_build_config.h"
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/libs/zorvan_core/translate/translate.h"
#include "support/app/service_registry.h"
#include "support/tools/json_reader.h"

#include <cmath>

namespace {
// One row of the default table. Both pointers refer to string literals, which live as long as the
// program and end in the null that fromUtf16 reads up to.
struct Entry {
    AppTranslates value;
    const char16_t* key;
    const char16_t* text;
};

// Rows must stand in the order of the enum without gaps, because entry() uses the enum value as
// the index: alertRepeat is 3, so its row must be the fourth. A new enumerator needs its row at
// the same position. A "%s" in a text is a placeholder that the functions here leave in place, so
// the caller has to fill it.
const std::vector<Entry>& table() {
    static const std::vector<Entry> entries = {
        {AppTranslates::errorUnknown, u"errorUnknown", u"Что-то пошло не так"},
        {AppTranslates::errorConnection, u"errorConnection", u"Не удалось подключиться к интернету"},
        {AppTranslates::alertAccept, u"alertAccept", u"Понятно"},
        {AppTranslates::alertRepeat, u"alertRepeat", u"Повторить"},
        {AppTranslates::alertError, u"alertError", u"Ошибка"},
        {AppTranslates::authErrorTitle, u"authErrorTitle", u"Не удалось войти в аккаунт"},
        {AppTranslates::buttonCancel, u"buttonCancel", u"Отмена"},
        {AppTranslates::dialogConnectTitle, u"dialogConnectTitle", u"Подключить\u2028терминал"},
        {AppTranslates::dialogConnectMessage, u"dialogConnectMessage",
         u"Введите код, либо воспользуйтесь\nсканером QR\u2013кода"},
        {AppTranslates::dialogConnectFieldHint, u"dialogConnectFieldHint", u"Код"},
        {AppTranslates::dialogConnectButton, u"dialogConnectButton", u"Принять"},
        {AppTranslates::dialogConnectErrorCode, u"dialogConnectErrorCode", u"Неверный код"},
        {AppTranslates::profileGreeting, u"profileGreeting", u"Привет,"},
        {AppTranslates::connectConfirmTitle, u"connectConfirmTitle", u"Подключение"},
        {AppTranslates::connectConfirmMessage, u"connectConfirmMessage",
         u"Вы хотите подключить терминал в\u00A0ресторане %s?"},
        {AppTranslates::connectConfirmAccept, u"connectConfirmAccept", u"Да, подключить"},
        {AppTranslates::disconnectTitle, u"disconnectTitle", u"Подключение"},
        {AppTranslates::disconnectMessage, u"disconnectMessage",
         u"Вы хотите отключить терминал в ресторане %s"},
        {AppTranslates::disconnectAccept, u"disconnectAccept", u"Да, отключить"},
        {AppTranslates::connectSuccessTitle, u"connectSuccessTitle", u"Вы подключены\nк\u00A0терминалу"},
        {AppTranslates::connectSuccessMessage, u"connectSuccessMessage", u"Терминал №%s\u2028в ресторане %s"},
        {AppTranslates::connectSuccessAction, u"connectSuccessAction", u"Отвязать терминал"},
        {AppTranslates::settingsPinTitle, u"settingsPinTitle", u"Введите пинкод"},
        {AppTranslates::settingsPinAction, u"settingsPinAction", u"Принять"},
        {AppTranslates::settingsPinErrorCode, u"settingsPinErrorCode", u"Неверный код"},
        {AppTranslates::orderTitle, u"orderTitle", u"Заказ"},
        {AppTranslates::orderPromotions, u"orderPromotions", u"Акций сработало"},
        {AppTranslates::orderFutureBonuses, u"orderFutureBonuses", u"Начислится баллов"},
        {AppTranslates::orderFutureBonusesAnonym, u"orderFutureBonusesAnonym", u"Вы могли бы накопить"},
        {AppTranslates::orderModifiersTitle, u"orderModifiersTitle", u"Добавки"},
        {AppTranslates::orderSummaryName, u"orderSummaryName", u"Сумма заказа"},
        {AppTranslates::orderSummaryDiscount, u"orderSummaryDiscount", u"Скидка по акциям"},
        {AppTranslates::orderSummaryPoints, u"orderSummaryPoints", u"Спишется баллов"},
        {AppTranslates::orderSummaryTotal, u"orderSummaryTotal", u"Итого"},
        {AppTranslates::pluralBonusZero, u"pluralBonusZero", u"Баллов"},
        {AppTranslates::pluralBonusOne, u"pluralBonusOne", u"Балл"},
        {AppTranslates::pluralBonusTwo, u"pluralBonusTwo", u"Балла"},
        {AppTranslates::pluralBonusFew, u"pluralBonusFew", u"Балла"},
        {AppTranslates::pluralBonusMany, u"pluralBonusMany", u"Баллов"},
        {AppTranslates::pluralBonusOther, u"pluralBonusOther", u"Баллов"},
        {AppTranslates::recommendationsTitle, u"recommendationsTitle", u"Рекомендуем\nпопробовать"},
        {AppTranslates::dialogPaymentTitle, u"dialogPaymentTitle", u"Оплата заказа"},
        {AppTranslates::dialogPaymentMessage, u"dialogPaymentMessage", u"Пожалуйста, оплатите заказ"},
        {AppTranslates::dialogPaymentSuccessTitle, u"dialogPaymentSuccessTitle", u"Заказ оплачен"},
        {AppTranslates::dialogPaymentSuccessMessageAnonym, u"dialogPaymentSuccessMessageAnonym",
         u"Спасибо за заказ!"},
        {AppTranslates::dialogPaymentSuccessMessageClientName, u"dialogPaymentSuccessMessageClientName",
         u"%s, вам начислено"},
    };
    return entries;
}

const Entry& entry(AppTranslates value) {
    // The index is not range-checked, so the value must be a declared enumerator with a row in the
    // table.
    return table()[static_cast<size_t>(value)];
}

enum class PluralCategory { one, few, many, other };

// The CLDR rule of Russian for cardinal numbers.
PluralCategory russianCategory(double count) {
    // The sign is dropped, so -21 is classed like 21.
    const double magnitude = std::fabs(count);
    // Fractions such as 1.5 end here, and so does NaN, which is unequal even to itself.
    if (magnitude != std::floor(magnitude))
        return PluralCategory::other;
    // The conversion is defined only for magnitudes below 2^64.
    const auto i = static_cast<unsigned long long>(magnitude);
    const auto mod10 = i % 10, mod100 = i % 100;
    // 21 and 101 are "one"; 11 and 111 are not, because their last two digits are 11.
    if (mod10 == 1 && mod100 != 11)
        return PluralCategory::one;
    // 3, 22 and 104 are "few", while 12 to 14 and 112 to 114 fall through to "many", as do 5, 11
    // and 20.
    if (mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14))
        return PluralCategory::few;
    return PluralCategory::many;
}
} // namespace

namespace AppTranslatesText {
QString key(AppTranslates value) {
    return QString::fromUtf16(entry(value).key);
}

QString defaultText(AppTranslates value) {
    return QString::fromUtf16(entry(value).text);
}

const std::vector<AppTranslates>& values() {
    // Derived from the table once, on first use, so the list cannot drift from it.
    static const std::vector<AppTranslates> list = [] {
        std::vector<AppTranslates> all;
        for (const Entry& e : table())
            all.push_back(e.value);
        return all;
    }();
    return list;
}
} // namespace AppTranslatesText

// No registered config service or no config yet counts as no brand text, which lets toString move
// on to its next source.
std::optional<QString> _getBuildConfigTranslate(const QString& key) {
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<ServiceZorvanBuildConfig>())
        return std::nullopt;
    const auto service = registry.get<ServiceZorvanBuildConfig>();
    if (!service->hasBuildConfig())
        return std::nullopt;
    const auto& texts = service->getBuildConfig().textsModel;
    const auto it = texts.find(key.toStdString());
    // A null entry is treated like a missing one and does not reach the DecodeError below.
    if (it == texts.end() || it->is_null())
        return std::nullopt;
    std::optional<QString> text;
    // An entry may be a plain text, {"orderTitle": "Чек"}, or an object by language,
    // {"orderTitle": {"ru": "Чек"}}; both give the same result. The path "texts_model.orderTitle"
    // goes along so that an error can name the entry.
    if (it->is_string())
        text = QString::fromStdString(it->get<std::string>());
    else if (it->is_object())
        text = JsonReader(*it, "texts_model." + key.toStdString()).optionalText("ru");
    else
        throw DecodeError("texts_model." + key.toStdString(), "expected a text or an object");
    // An empty text falls back to the next source, so a brand cannot blank out a text this way.
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

// A DecodeError from a malformed brand entry is not caught here and reaches the caller.
QString toString(AppTranslates value) {
    const QString key = AppTranslatesText::key(value);
    if (auto brand = _getBuildConfigTranslate(key))
        return *brand;
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<Translate>())
        if (auto translated = registry.get<Translate>()->getTranslate(key))
            return *translated;
    return AppTranslatesText::defaultText(value);
}

QString toUpperCaseIfDefault(AppTranslates value) {
    const QString text = toString(value);
    auto& registry = ServiceRegistry::instance();
    // The registration test must come first: it keeps get from being called for an unregistered
    // service, and makes capitals the default until the design service exists.
    const bool upper = !registry.isRegistered<ServiceZorvanDesign>() ||
                       registry.get<ServiceZorvanDesign>()->isDefaultUpperCase();
    return upper ? text.toUpper() : text;
}

QString logName(AppTranslates value) {
    return QStringLiteral("AppTranslates.") + AppTranslatesText::key(value);
}

QString plural(double count, const QString& zero, const QString& one, const QString& two, const QString& few,
               const QString& many, const QString& other) {
    // The exact checks come before the category rule, otherwise 0 would take the "many" form and 2
    // the "few" form. They compare the signed count, so -1 skips them and gets "one" through its
    // category, while -2 gets "few".
    if (count == 0)
        return zero;
    if (count == 1)
        return one;
    if (count == 2)
        return two;
    switch (russianCategory(count)) {
    case PluralCategory::one:
        return one;
    case PluralCategory::few:
        return few;
    case PluralCategory::many:
        return many;
    case PluralCategory::other:
        break;
    }
    return other;
}

QString pluralBonus(double count) {
    // All six forms are looked up before one is chosen, so a malformed brand entry for any of them
    // throws whatever the count. With the default texts 21 gives "Балл", 3 gives "Балла" and 5
    // gives "Баллов".
    return plural(count, toString(AppTranslates::pluralBonusZero), toString(AppTranslates::pluralBonusOne),
                  toString(AppTranslates::pluralBonusTwo), toString(AppTranslates::pluralBonusFew),
                  toString(AppTranslates::pluralBonusMany), toString(AppTranslates::pluralBonusOther));
}
