#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <optional>

// What lies under a promotion card's texts as the guest sees it: the bar's ground, the card's own,
// its picture and its tone. A text over a picture has no single designed ground; the card asks
// this, for the boxes its text takes, which shade of the ground the text reads least on, and how
// strong a veil would have to be for it to read.
class PromoGround {
public:
    PromoGround() = default;
    // The ground drawn at the card's size, without any text or tag.
    explicit PromoGround(QImage picture);

    bool isNull() const { return picture_.isNull(); }

    // The ground under the boxes on which the text reads least: the shade that leaves the
    // least-contrasted tenth of the ground behind (a stray speck of the picture does not count).
    QColor worstFor(const QColor& text, const QList<QRectF>& boxes) const;
    // The least opacity of a veil of the colour laid over the boxes that makes the text reach the
    // contrast there; 0 when it reads already, none when even a full veil does not make it.
    std::optional<double> veilFor(const QColor& text, const QColor& veil, const QList<QRectF>& boxes,
                                  double needed) const;

private:
    // The ground's pixels under the boxes, a few pixels apart.
    QList<QColor> samples(const QList<QRectF>& boxes) const;

    QImage picture_;
};
