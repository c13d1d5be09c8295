#pragma once

#include "app/libs/zorvan_core/models/text_item.h"
#include "app/libs/zorvan_core/models/text_style.h"
#include "app/libs/zorvan_core/tools/tools_rich_text.h"
#include "app/models/app_context.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>

class QTextLayout;

// The look of promotion names under the design in force.
struct PromoNameStyle {
    TextStyle textStyle; // before scaling to the display
    // Names longer than eight characters start this much smaller.
    double longNameShrink = 0;
    Qt::Alignment alignment = Qt::AlignHCenter;
    // The marker colour of each colour kind the preset marks.
    std::map<TextItemType, QColor> markerColors;
    // The key of the designed colour in the preset's block.
    const char* colorKey = "";

    static PromoNameStyle current();
};

// The name of a promotion: its markup turned into styled spans, drawn at the largest size that
// fits the box within the line limit, with rounded marker boxes behind the colour-tagged words.
class WidgetPromoName : public QWidget {
public:
    struct Marker {
        QRectF rect;
        QColor color;
    };

    WidgetPromoName(Promotion promotion, int maxLines, QWidget* parent = nullptr);
    ~WidgetPromoName() override;

    const QList<TextItem>& items() const { return items_; }
    const QList<TextSpan>& spans() const { return spans_; }
    // The preset's name style at the display scale (before fitting).
    const TextStyle& baseStyle() const { return style_; }
    int maxLines() const { return maxLines_; }
    // The whole text as laid out (line breaks included).
    const QString& text() const { return text_; }

    // The size the text is drawn at in a box of the given size.
    double _calculateFontSize(QSizeF available) const;
    bool _checkTextFits(double size, QSizeF available, double textScale = 1.0) const;
    double fontSize() const;
    // Height the text takes at the width, once fitted into `available`.
    double textHeight(QSizeF available) const;
    // Marker boxes for the current size, in widget coordinates, in drawing order.
    QList<Marker> markers() const;

    // The boxes of the text's lines as laid out, in widget coordinates.
    QList<QRectF> lineRects() const;
    // The designed colour and its key in the preset's block.
    QColor designedColor() const;
    const char* designedColorKey() const { return look_.colorKey; }
    // The colour the name is drawn in: the designed one, or the one its card mended it to where it
    // could not be read on what lies beneath.
    void setTextColor(const QColor& color);
    QColor textColor() const;

    // The marker colour of a text kind in the preset in force; transparent for none.
    static QColor markerColor(TextItemType type);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The text laid out at the size and width; line positions set.
    std::unique_ptr<QTextLayout> layoutAt(double size, double width) const;

    // The size found for a box and the text laid out at it. Finding it takes a dozen layouts, and
    // the name is repainted at every frame while its page slides, so it is kept until the box
    // changes (the text and style never do).
    struct Fitted {
        QSize box;
        double size = 0;
        std::unique_ptr<QTextLayout> layout;
    };
    const Fitted& fitted() const;

    Promotion promotion_;
    int maxLines_;
    QList<TextItem> items_;
    QList<TextSpan> spans_;
    PromoNameStyle look_;
    TextStyle style_;
    QColor shownColor_;
    QString text_;
    mutable std::optional<Fitted> fitted_;
};
