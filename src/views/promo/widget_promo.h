#pragma once

#include "app/models/app_context.h"
#include "views/promo/promo_painter.h"

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QWidget>
#include <memory>

class WidgetPromoName;
class WidgetPromoStub;
class WidgetPromoImageToneClassic;
class WidgetShimmerPlaceholder;
class QPainter;

// One promotion as a card in the look of the preset in force (its painter, taken when the card is
// built): its picture (or the designed stub),
// its tags as small labels and its name. A picture that cannot be loaded is recorded as failed, so
// that the home screen drops the promotion at its next redraw.
class WidgetPromo : public QWidget {
public:
    enum class Picture { stub, loading, shown };

    // `onlyPromotion`: the bar has no other promotion (no slide indicator to keep clear of).
    WidgetPromo(Promotion promotion, bool onlyPromotion, QWidget* parent = nullptr);
    ~WidgetPromo() override;

    const Promotion& promotion() const { return promotion_; }
    Picture picture() const { return picture_; }
    WidgetPromoStub* stub() const;
    WidgetShimmerPlaceholder* shimmer() const;
    WidgetPromoName* name() const { return name_; }
    WidgetPromoImageToneClassic* tone() const { return tone_; }
    // Where each tag's box is drawn, in order, and how it is inked.
    const QList<QRectF>& tagRects() const { return tagRects_; }
    const QList<PromoTagInk>& tagInks() const { return tagInks_; }
    // The tag as shown (upper case where the design asks for it).
    QString tagText(int index) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Layer;

    void startPicture();
    void showStub();
    void pictureArrived(const QImage& image);
    // The load listener's failure: recorded and announced at once.
    void loadFailed(const QString& error);
    // The picture view's failure: recorded, announced after the frame in progress; stub shown.
    void viewFailed(const QString& error);
    void relayout();
    // Judges the name and the tags on what lies beneath them now (the picture, the stub or the
    // bar's ground): the designed colours where they read, mended only where they do not.
    void judgeGround();
    // The card without its texts, as the guest sees it.
    QImage groundPicture() const;
    QStringList shownTags() const;
    void paintPicture(QPainter& painter) const;
    void paintOverlay(QPainter& painter);
    QRectF pictureRect() const;

    Promotion promotion_;
    bool onlyPromotion_;
    std::unique_ptr<PromoPainter> painter_;
    Picture picture_ = Picture::loading;
    QImage image_;
    // The picture at the card's width, made when first painted there.
    mutable QPixmap fitted_;

    Layer* pictureLayer_;
    WidgetPromoImageToneClassic* tone_ = nullptr;
    Layer* overlay_;
    WidgetPromoName* name_;
    QPointer<WidgetPromoStub> stub_;
    QPointer<WidgetShimmerPlaceholder> shimmer_;
    QList<QRectF> tagRects_;
    QList<PromoTagInk> tagInks_;
    bool judging_ = false;
    bool judgePending_ = true;
};
