#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>

class QPainter;
class WidgetPromoName;

// How a promotion card looks in one design preset: where its picture and name go, what frames
// the card and how its tags are drawn. The card takes the painter of the preset in force when it
// is built (the promotion bar builds its cards anew after each design change) and only paints
// through it; colours and fonts are resolved once, in the painter's making.
class PromoPainter {
public:
    virtual ~PromoPainter() = default;

    // The painter of the preset in force.
    static std::unique_ptr<PromoPainter> current();

    // Whether the picture is toned so that the name reads on it (classic).
    virtual bool tonesPicture() const { return false; }
    virtual int nameMaxLines() const { return 3; }
    // The tag as shown.
    virtual QString tagText(const QString& tag) const { return tag; }
    virtual QRectF pictureRect(const QRectF& card) const { return card; }
    // The name's box on a card of the size.
    virtual QRectF nameBox(const QSizeF& card, int tagCount, bool onlyPromotion,
                           const WidgetPromoName& name) const = 0;
    // Under everything the card holds.
    virtual void paintGround(QPainter& painter, const QRectF& card) const;
    // Over the picture: the tone and frame lines of the preset, then the tags; answers where each
    // tag's box is drawn, in order.
    virtual QList<QRectF> paintOverlay(QPainter& painter, const QSizeF& card, const QStringList& tags,
                                       double nameBottom) const = 0;

protected:
    // How the preset draws its tags; the first one stands out.
    struct TagLook {
        QFont font;
        QColor firstColor;
        QColor color;
        QColor textColor;
    };

    // Readies the painter for a row of tags (their font, no pen) and answers the font's metrics.
    QFontMetricsF beginTags(QPainter& painter) const;
    // The ground of the tag at the index.
    QColor tagColor(int index) const { return index == 0 ? tags_.firstColor : tags_.color; }
    // Writes the tag in its box, `pad` in from either side, centred from top to bottom, in the
    // tag text colour or, where that would not read on the tag's ground, black or white.
    void writeTag(QPainter& painter, const QRectF& box, double pad, const QString& shown,
                  const QColor& ground) const;
    // The designed colour where it reads on the ground by `needed`, else black or white.
    QColor tagTextOn(const QColor& ground, const QColor& designed, double needed = 4.5) const;

    TagLook tags_;
    // The brand set the label colour: tags keep it as set.
    bool brandLabelColor_ = bannerLabelTextColorSet();

private:
    static bool bannerLabelTextColorSet();
};

class PromoPainterBasic : public PromoPainter {
public:
    PromoPainterBasic();
    QRectF nameBox(const QSizeF& card, int tagCount, bool onlyPromotion,
                   const WidgetPromoName& name) const override;
    QList<QRectF> paintOverlay(QPainter& painter, const QSizeF& card, const QStringList& tags,
                               double nameBottom) const override;
};

class PromoPainterClassic : public PromoPainter {
public:
    PromoPainterClassic();
    bool tonesPicture() const override { return true; }
    QRectF nameBox(const QSizeF& card, int tagCount, bool onlyPromotion,
                   const WidgetPromoName& name) const override;
    void paintGround(QPainter& painter, const QRectF& card) const override;
    QList<QRectF> paintOverlay(QPainter& painter, const QSizeF& card, const QStringList& tags,
                               double nameBottom) const override;

private:
    QColor groundColor_;
    QColor frameColor_;
};

class PromoPainterModern : public PromoPainter {
public:
    PromoPainterModern();
    int nameMaxLines() const override { return 2; }
    QString tagText(const QString& tag) const override;
    QRectF pictureRect(const QRectF& card) const override;
    QRectF nameBox(const QSizeF& card, int tagCount, bool onlyPromotion,
                   const WidgetPromoName& name) const override;
    QList<QRectF> paintOverlay(QPainter& painter, const QSizeF& card, const QStringList& tags,
                               double nameBottom) const override;

private:
    QColor frameColor_;
    double tagHeight_ = 30;
};
