/*
 * Turns marked-up text into a flat list of typed items and then into styled spans. prepareText()
 * makes a single plain item, and each split pass cuts the items that are still plain at one kind
 * of tag, so whatever an earlier pass has typed is closed to later ones. Promocodes are split
 * before colours, which leaves colour tags inside a code untouched.
 */
#include "app/libs/zorvan_core/tools/tools_rich_text.h"

#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/models/app_context.h"

#include <QRegularExpression>

namespace {
const QString kCodeTag = QStringLiteral("!code!");

QRegularExpression caseless(const QString& pattern) {
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}
} // namespace

// The split ignores case, so the upper case here does not bind the texts to it.
QString ToolsRichText::colorTag(TextItemType type) {
    switch (type) {
    case TextItemType::generalV2:
        return QStringLiteral("@GENERAL_V2@");
    case TextItemType::secondaryV2:
        return QStringLiteral("@SECONDARY_V2@");
    default:
        return QLatin1Char('@') + TextItemTypes::name(type).toUpper() + QLatin1Char('@');
    }
}

QList<TextItem> ToolsRichText::prepareText(const QString& text) {
    static const QRegularExpression hidden = caseless(QStringLiteral("!hide!.*!hide!"));
    QString escaped = text;
    // In the pattern "." does not match a line break, so breaks are written as the two characters
    // \n while hidden parts are removed, which lets such a part span lines. Turning them back also
    // converts any \n that was already spelled out in the text.
    escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    escaped.remove(hidden);
    escaped.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return {TextItem{escaped, TextItemType::text, {}}};
}

void ToolsRichText::_splitByDoubleTag(QList<TextItem>& items, const QString& tag, TextItemType type) {
    for (qsizetype i = 0; i < items.size();) {
        if (items[i].type != TextItemType::text) {
            ++i;
            continue;
        }
        const QStringList parts = items[i].text.split(tag, Qt::KeepEmptyParts, Qt::CaseInsensitive);
        QList<TextItem> replacement;
        // Pieces at odd positions lie between an opening and a closing tag: "a!code!b!code!c"
        // gives a, b, c with b typed. Empty pieces are dropped only after counting, since
        // "!code!X!code!" needs its empty first piece to put X at position 1. An unclosed tag
        // types everything up to the end.
        for (qsizetype p = 0; p < parts.size(); ++p)
            if (!parts[p].isEmpty())
                replacement << TextItem{parts[p], p % 2 == 0 ? TextItemType::text : type, {}};
        const bool replace = replacement.size() > 1 ||
                             (replacement.size() == 1 && replacement.first().type != TextItemType::text);
        if (!replace) {
            ++i;
            continue;
        }
        items.removeAt(i);
        for (qsizetype r = 0; r < replacement.size(); ++r)
            items.insert(i + r, replacement[r]);
        // Steps over the new items: their text no longer contains this tag, so another look would
        // find nothing.
        i += replacement.size();
    }
}

void ToolsRichText::splitByPromocode(QList<TextItem>& items) {
    _splitByDoubleTag(items, kCodeTag, TextItemType::promocode);
}

void ToolsRichText::splitByColors(QList<TextItem>& items) {
    for (const TextItemType color : TextItemTypes::colors())
        _splitByDoubleTag(items, colorTag(color), color);
}

QList<TextSpan> ToolsRichText::buildSpans(const QList<TextItem>& items, const TextStyle& baseStyle,
                                          bool upperCase) {
    const QColor base = baseStyle.color.value_or(QColor(Qt::white));
    QList<TextSpan> spans;
    for (const TextItem& item : items) {
        TextSpan span;
        span.text = upperCase ? item.text.toUpper() : item.text;
        span.type = item.type;
        span.color = base;
        // Only promocodes take a colour from the active design; the other types keep the base
        // colour, and their type travels on in the span.
        if (item.type == TextItemType::promocode)
            span.color = configSwitch([](const DesignConfigBasic& c) { return c.colorGeneralFF1E1E; },
                                      [](const DesignConfigClassic& c) { return c.colorGeneralD1B155; },
                                      [](const DesignConfigModern& c) { return c.colorGeneralFF6060; });
        span.style = baseStyle.withColor(span.color);
        spans << span;
    }
    return spans;
}

QString ToolsRichText::prepareDishName(const QString& text) {
    static const QRegularExpression thousands(QStringLiteral("(\\d+) (\\d+) ₽"));
    static const QRegularExpression price(QStringLiteral("(\\d+) ₽"));
    QString result = text;
    // Must run before the single-number rule: "1 200 ₽" gets both spaces made non-breaking here.
    // The other rule alone would bind just "200 ₽", after which this pattern, which expects
    // ordinary spaces, could no longer match.
    result.replace(thousands, QStringLiteral("\\1\u00A0\\2\u00A0₽"));
    result.replace(price, QStringLiteral("\\1\u00A0₽"));
    return result;
}

QList<TextItem> getNameTextItems(const QString& name, int maxLines) {
    static const QRegularExpression emptyCode = caseless(QStringLiteral("!code!!code!"));
    static const QRegularExpression leadingCode = caseless(QStringLiteral("^(!code!.*!code! )"));
    QString text = name;
    // An empty pair has to go first: "Tea!code!!code!" would split into one plain piece, which
    // _splitByDoubleTag() takes for no change, and the tags would stay visible.
    text.remove(emptyCode);
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    text.remove(0, start);
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("/n"), QStringLiteral("\n"));
    // A code at the start followed by a space gets a line of its own: "!code!A1!code! Pizza"
    // breaks before "Pizza". Leading blanks were removed above because the pattern is anchored to
    // the start.
    const auto match = leadingCode.match(text);
    if (match.hasMatch())
        text.insert(match.capturedEnd(1), QLatin1Char('\n'));
    // Cut after the break was inserted, so the code's line counts: a limit of 1 leaves just the
    // code. Zero or less means no limit.
    if (maxLines > 0)
        text = text.split(QLatin1Char('\n')).mid(0, maxLines).join(QLatin1Char('\n'));

    QList<TextItem> items = ToolsRichText::prepareText(text);
    ToolsRichText::splitByPromocode(items);
    ToolsRichText::splitByColors(items);
    return items;
}

QList<TextItem> getNameTextItems(const Promotion& promotion, int maxLines) {
    return getNameTextItems(promotion.name, maxLines);
}
