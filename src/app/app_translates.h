#pragma once

#include <QString>
#include <optional>
#include <vector>

// Every fixed text the display shows, with its built-in Russian default. The brand's
// "texts_model" replaces a text first, then the translation table, then the default applies.
enum class AppTranslates {
    errorUnknown,
    errorConnection,
    alertAccept,
    alertRepeat,
    alertError,
    authErrorTitle,
    buttonCancel,
    dialogConnectTitle,
    dialogConnectMessage,
    dialogConnectFieldHint,
    dialogConnectButton,
    dialogConnectErrorCode,
    profileGreeting,
    connectConfirmTitle,
    connectConfirmMessage,
    connectConfirmAccept,
    disconnectTitle,
    disconnectMessage,
    disconnectAccept,
    connectSuccessTitle,
    connectSuccessMessage,
    connectSuccessAction,
    settingsPinTitle,
    settingsPinAction,
    settingsPinErrorCode,
    orderTitle,
    orderPromotions,
    orderFutureBonuses,
    orderFutureBonusesAnonym,
    orderModifiersTitle,
    orderSummaryName,
    orderSummaryDiscount,
    orderSummaryPoints,
    orderSummaryTotal,
    pluralBonusZero,
    pluralBonusOne,
    pluralBonusTwo,
    pluralBonusFew,
    pluralBonusMany,
    pluralBonusOther,
    recommendationsTitle,
    dialogPaymentTitle,
    dialogPaymentMessage,
    dialogPaymentSuccessTitle,
    dialogPaymentSuccessMessageAnonym,
    dialogPaymentSuccessMessageClientName,
};

namespace AppTranslatesText {
// The key as the documents write it ("orderTitle").
QString key(AppTranslates value);
QString defaultText(AppTranslates value);
// Every value in declaration order.
const std::vector<AppTranslates>& values();
} // namespace AppTranslatesText

// The text in force for the key.
QString toString(AppTranslates value);
// toString, in capitals when the design writes texts in capitals by default.
QString toUpperCaseIfDefault(AppTranslates value);
// "AppTranslates." + key: how a value is named in logs.
QString logName(AppTranslates value);
// The brand text for the key, or none (an empty text counts as none). Throws DecodeError when
// the brand's entry is neither a text nor an object whose "ru" entry is a text.
std::optional<QString> _getBuildConfigTranslate(const QString& key);

// The form for a count: 0, 1 and 2 have their own forms; other counts take the Russian plural
// category of the count (one, few, many; other for fractions).
QString plural(double count, const QString& zero, const QString& one, const QString& two, const QString& few,
               const QString& many, const QString& other);
// The points noun for a count ("Балл", "Балла", "Баллов").
QString pluralBonus(double count);
