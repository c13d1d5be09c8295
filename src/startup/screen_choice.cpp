/*
 * Resolves the setting to an index in the given list: by exact name, then by number, then by the
 * default rule. The index holds only for that list in that order, and it is -1 only when the list
 * is empty. The default's reason is prefixed when the setting matched nothing, so the log shows
 * that it was ignored.
 */
#include "startup/screen_choice.h"

namespace ScreenChoice {

namespace {

Choice byDefault(const QList<Screen>& screens, const QString& prefix) {
    if (screens.isEmpty())
        return {-1, prefix + QStringLiteral("экранов нет")};
    if (screens.size() == 1)
        return {0, prefix + QStringLiteral("экран один")};
    // No screen marked primary: the system lists its primary first.
    int primary = 0;
    for (int i = 0; i < screens.size(); ++i)
        if (screens[i].primary) {
            primary = i;
            break;
        }
    // At least two screens are left here: a primary at 0 gives index 1, a primary at 2 gives index
    // 0.
    return {primary == 0 ? 1 : 0, prefix + QStringLiteral("по умолчанию первый экран, кроме основного")};
}

} // namespace

Choice choose(const QList<Screen>& screens, const QString& setting) {
    const QString wanted = setting.trimmed();
    if (wanted.isEmpty())
        return byDefault(screens, {});
    // A name first: a screen may well be called "2".
    for (int i = 0; i < screens.size(); ++i)
        if (screens[i].name == wanted)
            return {i, QStringLiteral("так велит настройка screen[%1]").arg(wanted)};
    bool isNumber = false;
    const int number = wanted.toInt(&isNumber);
    // With two screens "2" gives index 1, while "0", "3" and "left" fall through to the default.
    if (isNumber && number >= 1 && number <= screens.size())
        return {number - 1, QStringLiteral("так велит настройка screen[%1]: экран номер %2 из %3")
                                .arg(wanted)
                                .arg(number)
                                .arg(screens.size())};
    return byDefault(screens, QStringLiteral("экрана из настройки screen[%1] нет, ").arg(wanted));
}

} // namespace ScreenChoice
