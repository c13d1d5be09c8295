#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>

class PromoGround;
class QPainter;
class WidgetPromoName;

// How one tag is inked: its text colour and, where the text cannot be read on what lies beneath
// an outlined tag, a fill behind it (transparent for none).
struct PromoTagInk {
    QColor text;
    QColor fill = Qt::transparent;
};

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
    // Over the picture, under the frame and the texts: the preset's own tone (modern).
    virtual void paintTone(QPainter& painter, const QSizeF& card) const;
    // Where each tag's box stands, in order.
    virtual QList<QRectF> tagBoxes(const QSizeF& card, const QStringList& tags, double nameBottom) const = 0;
    // Each tag's ink on what lies beneath it: the designed colours, mended only where a text
    // cannot be read.
    virtual QList<PromoTagInk> tagInks(const PromoGround& ground, const QList<QRectF>& boxes) const;
    // Over the tone: the frame lines of the preset, then the tags in their boxes and inks.
    virtual void paintOverlay(QPainter& painter, const QSizeF& card, const QStringList& tags,
                              const QList<QRectF>& boxes, const QList<PromoTagInk>& inks) const = 0;

protected:
    // How the preset draws its tags; the first one stands out.
    struct TagLook {
        QFont font;
        // The first tag's colour and the others' (their ground, or their border when outlined).
        QColor firstColor;
        QColor color;
        // The designed text colours of the first tag and of the others, and their keys.
        QColor firstTextColor;
        QColor textColor;
        const char* firstTextKey = "";
        const char* textKey = "";
    };

    // The ground of the tag at the index.
    QColor tagColor(int index) const { return index == 0 ? tags_.firstColor : tags_.color; }
    // The designed text colour of the tag at the index, and its key.
    QColor tagTextColor(int index) const { return index == 0 ? tags_.firstTextColor : tags_.textColor; }
    const char* tagTextKey(int index) const { return index == 0 ? tags_.firstTextKey : tags_.textKey; }
    // Writes the text in the box, `pad` in from either side, centred from top to bottom.
    void writeTag(QPainter& painter, const QRectF& box, double pad, const QString& shown,
                  const QColor& ink) const;

    TagLook tags_;
};

class PromoPainterBasic : public PromoPainter {
public:
    PromoPainterBasic();
    QRectF nameBox(const QSizeF& card, int tagCount, bool onlyPromotion,
                   const WidgetPromoName& name) const override;
    QList<QRectF> tagBoxes(const QSizeF& card, const QStringList& tags, double nameBottom) const override;
    void paintOverlay(QPainter& painter, const QSizeF& card, const QStringList& tags,
                      const QList<QRectF>& boxes, const QList<PromoTagInk>& inks) const override;
};

class PromoPainterClassic : public PromoPainter {
public:
    PromoPainterClassic();
    bool tonesPicture() const override { return true; }
    QRectF nameBox(const QSizeF& card, int tagCount, bool onlyPromotion,
                   const WidgetPromoName& name) const override;
    void paintGround(QPainter& painter, const QRectF& card) const override;
    QList<QRectF> tagBoxes(const QSizeF& card, const QStringList& tags, double nameBottom) const override;
    void paintOverlay(QPainter& painter, const QSizeF& card, const QStringList& tags,
                      const QList<QRectF>& boxes, const QList<PromoTagInk>& inks) const override;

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
    void paintTone(QPainter& painter, const QSizeF& card) const override;
    QList<QRectF> tagBoxes(const QSizeF& card, const QStringList& tags, double nameBottom) const override;
    QList<PromoTagInk> tagInks(const PromoGround& ground, const QList<QRectF>& boxes) const override;
    void paintOverlay(QPainter& painter, const QSizeF& card, const QStringList& tags,
                      const QList<QRectF>& boxes, const QList<PromoTagInk>& inks) const override;

private:
    QColor frameColor_;
    double tagHeight_ = 30;
};
