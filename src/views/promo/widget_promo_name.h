#pragma once

#include "app/libs/zorvan_core/models/text_item.h"
#include "app/libs/zorvan_core/models/text_style.h"
#include "app/libs/zorvan_core/tools/tools_rich_text.h"
#include "app/models/app_context.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>
#include <memory>

class QTextLayout;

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
    double fontSize() const { return _calculateFontSize(size()); }
    // Height the text takes at the width, once fitted into `available`.
    double textHeight(QSizeF available) const;
    // Marker boxes for the current size, in widget coordinates, in drawing order.
    QList<Marker> markers() const;

    // The marker colour of a text kind in the preset in force; transparent for none.
    static QColor markerColor(TextItemType type);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The text laid out at the size and width; line positions set.
    std::unique_ptr<QTextLayout> layoutAt(double size, double width) const;

    Promotion promotion_;
    int maxLines_;
    QList<TextItem> items_;
    QList<TextSpan> spans_;
    TextStyle style_;
    Qt::Alignment alignment_;
    QString text_;
};
