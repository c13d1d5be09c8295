#pragma once

#include "app/libs/zorvan_core/models/text_style.h"
#include "ui/designed/designed_style.h"
#include "views/home/identity_card_style.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>

class QPainter;
class WidgetBarcode;
struct Loyalty;

// What the two identity cards share: the card itself and wrapped paragraphs that shrink, never
// cut, when the card is too small for them.
namespace IdentityCard {
// Runs a card's refresh of its child views after the paint in progress: the home screen only asks
// the cards to repaint when the context or the design changes. A child moved or repainted from
// within the paint would schedule the card's next paint, and so on for ever.
void refreshAfterPaint(QWidget* card, std::function<void()> refresh);

// The loyalty state of the current context's order; an empty one without an order.
const Loyalty& currentLoyalty();

// The card colour of the design in force.
QColor cardColor();
// Rounded, on the card colour.
void paintCard(QPainter& painter, const QRectF& card, const IdentityCardStyle& style);

struct Run {
    QString text;
    QColor color;
};
struct Paragraph {
    TextStyle style;
    QList<Run> runs;
};

// The paragraphs, wrapped at word boundaries and centred in `box`, `gap` apart. When they do not
// fit, the largest are made smaller first, a pixel at a time, down to the reading floor; a word
// too long for the line may then break; only a text that fits at no readable size goes smaller
// still, and one that fits at no size is reported as cut. Answers the size cap used (the largest
// size when they fit as styled).
double paintFitted(QPainter& painter, const QList<Paragraph>& paragraphs, double gap, const QRectF& box,
                   const QString& where);
// The size cap that paintFitted would use.
double fittedCap(const QList<Paragraph>& paragraphs, double gap, const QSizeF& box);
// The font of each non-empty paragraph as paintFitted would draw it.
QList<QFont> fittedFonts(const QList<Paragraph>& paragraphs, double gap, const QSizeF& box);
} // namespace IdentityCard

// The identity card of an anonymous guest: the terminal's invitation texts, with the numbers in
// the loyalty text standing out, and a QR code to join the loyalty programme. Draws nothing when
// there is no context or both texts are empty.
class WidgetAnonym : public QWidget {
public:
    explicit WidgetAnonym(QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // The loyalty text cut at every run of decimal digits; the digit runs are highlighted.
    struct Span {
        QString text;
        bool highlighted = false;
        bool operator==(const Span&) const = default;
    };
    static QList<Span> loyaltySpans(const QString& text);

    // The card's content now (texts as shown, upper-cased when the design asks).
    QString greetingText() const;
    QString loyaltyText() const;
    QString qrData() const;
    // Where the texts go and where the code goes (empty without one), for the current size.
    QRectF textRect() const;
    // The fonts the texts are drawn in now, greeting first.
    QList<QFont> textFonts() const;
    QRectF barcodeRect() const;
    WidgetBarcode* barcode() const { return barcode_; }
    bool isBarcodeShown() const;

    // Brings the code in line with the context and the size.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool isDrawn() const;
    // Whether the code stands as the context and the size want it.
    bool isInStep() const;
    QList<IdentityCard::Paragraph> paragraphs() const;

    DesignedStyle<IdentityCardStyle> style_;
    WidgetBarcode* barcode_;
};
