#pragma once

#include "app/libs/zorvan_core/models/text_item.h"
#include "app/libs/zorvan_core/models/text_style.h"

#include <QColor>
#include <QList>
#include <QString>

struct Promotion;

// One styled run of a marked-up text.
struct TextSpan {
    QString text;
    TextStyle style;
    QColor color;
    TextItemType type = TextItemType::text;
};

// The small markup of promotion names: "\n" escapes, "!code!" promo codes, "!hide!" parts and the
// colour tags named after the design's colours ("@GENERAL@...@GENERAL@"), all in any letter case.
class ToolsRichText {
public:
    // One text item with everything between the first and the last "!hide!" removed.
    static QList<TextItem> prepareText(const QString& text);
    static void splitByPromocode(QList<TextItem>& items);
    static void splitByColors(QList<TextItem>& items);
    // Text and colour parts in the base colour (white when the style has none), promo codes in
    // the active preset's general colour.
    static QList<TextSpan> buildSpans(const QList<TextItem>& items, const TextStyle& baseStyle,
                                      bool upperCase);
    // Keeps prices ("2 990 ₽") on one line with no-break spaces.
    static QString prepareDishName(const QString& text);

    // The tag of a colour kind ("@GENERAL_V2@").
    static QString colorTag(TextItemType type);

private:
    static void _splitByDoubleTag(QList<TextItem>& items, const QString& tag, TextItemType type);
};

// The promotion's name as typed parts; maxLines > 0 keeps only that many lines.
QList<TextItem> getNameTextItems(const Promotion& promotion, int maxLines = 0);
QList<TextItem> getNameTextItems(const QString& name, int maxLines = 0);
