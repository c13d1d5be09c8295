/*
 * Builds a promotion card from stacked child widgets and keeps its texts readable on whatever is
 * drawn beneath them. The picture comes from the loader's cache or from a load that ends in the
 * picture or the stub; each of these outcomes, like a resize, leads to judgeGround(). That method
 * draws the card without its texts into an image, measures the name and tags against it, and
 * stores the name colour or veil and the tag boxes and inks used by later painting. Judging needs
 * a visible card, so earlier requests wait in judgePending_ for showEvent().
 */
#include "views/promo/widget_promo.h"

#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/tools/color_contrast.h"
#include "app/libs/zorvan_core/tools/text_legibility.h"
#include "app/models/events.h"
#include "app/services/service_app_context.h"
#include "support/app/service_registry.h"
#include "support/libs/logger/log.h"
#include "support/tools/network_image_loader.h"
#include "support/tools/tools_event_bus.h"
#include "ui/designed/widget_promo_stub.h"
#include "ui/designed/widget_shimmer_placeholder.h"
#include "views/promo/promo_ground.h"
#include "views/promo/promo_painter.h"
#include "views/promo/widget_promo_image_tone_classic.h"
#include "views/promo/widget_promo_name.h"
#include "views/widgets/page_style.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace {
// Records the address once; answers whether it was new.
bool recordFailed(const QString& url) {
    auto contexts = di<ServiceAppContext>();
    if (contexts->failedImageUrls().contains(url))
        return false;
    contexts->addFailedImageUrl(url);
    return true;
}

void announceContextChanged() {
    di<ToolsEventBus>()->post(EventAppContextChanged{});
}
} // namespace

// A plain drawing surface whose painting the card does.
class WidgetPromo::Layer : public QWidget {
public:
    Layer(std::function<void(QPainter&)> paint, QWidget* parent)
        : QWidget(parent)
        , paint_(std::move(paint)) {
        // Presses and drags pass through to the widgets underneath, so a layer covering the card
        // does not keep a swipe from the page view.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paint_(painter);
    }

private:
    std::function<void(QPainter&)> paint_;
};

WidgetPromo::WidgetPromo(Promotion promotion, bool onlyPromotion, QWidget* parent)
    : QWidget(parent)
    , promotion_(std::move(promotion))
    , onlyPromotion_(onlyPromotion)
    , painter_(PromoPainter::current()) {
    // Siblings created later lie on top, so this order is the stacking: picture, tone, overlay
    // with the tags, name. startPicture() comes last because a cached picture or an empty address
    // uses the layers at once.
    pictureLayer_ = new Layer([this](QPainter& painter) { paintPicture(painter); }, this);
    if (painter_->tonesPicture())
        tone_ = new WidgetPromoImageToneClassic(this);
    overlay_ = new Layer([this](QPainter& painter) { paintOverlay(painter); }, this);
    name_ = new WidgetPromoName(promotion_, painter_->nameMaxLines(), this);
    startPicture();
}

WidgetPromo::~WidgetPromo() = default;

WidgetPromoStub* WidgetPromo::stub() const {
    return stub_;
}

WidgetShimmerPlaceholder* WidgetPromo::shimmer() const {
    return shimmer_;
}

QString WidgetPromo::tagText(int index) const {
    // value() yields an empty tag for an index out of range, where operator[] would assert or read
    // past the list.
    return painter_->tagText(promotion_.tags.value(index));
}

void WidgetPromo::startPicture() {
    const QString url = promotion_.imageUrl;
    if (url.isEmpty()) {
        showStub();
        return;
    }
    auto loader = di<NetworkImageLoader>();
    const QImage cached = loader->cached(url);
    if (!cached.isNull()) {
        pictureArrived(cached);
        return;
    }
    picture_ = Picture::loading;
    shimmer_ = new WidgetShimmerPlaceholder(std::max(1, pictureLayer_->height()), pictureLayer_);
    // The listener of the load, then the picture view itself, as each learns the outcome.
    loader->load(url, this, [this](const QImage&, const QString& error) {
        if (!error.isEmpty())
            loadFailed(error);
    });
    // On failure both callbacks run for the same address. recordFailed() answers true only to the
    // first of them, so the pair announces the change once.
    loader->load(url, pictureLayer_, [this](const QImage& image, const QString& error) {
        if (error.isEmpty())
            pictureArrived(image);
        else
            viewFailed(error);
    });
}

void WidgetPromo::showStub() {
    picture_ = Picture::stub;
    // Deleting the shimmer also clears the QPointer, so relayout() then skips it.
    if (shimmer_)
        delete shimmer_.data();
    if (!stub_) {
        stub_ = new WidgetPromoStub(pictureLayer_);
        stub_->setGeometry(pictureLayer_->rect());
        // A child added to a parent that is already on screen stays hidden until it is shown
        // explicitly.
        stub_->show();
    }
    judgeGround();
}

void WidgetPromo::pictureArrived(const QImage& image) {
    picture_ = Picture::shown;
    image_ = image;
    // The fitted pixmap is derived from image_, so the old one must go or paintPicture() could
    // draw the previous picture at the same width.
    fitted_ = {};
    if (shimmer_)
        delete shimmer_.data();
    pictureLayer_->update();
    judgeGround();
}

void WidgetPromo::loadFailed(const QString& error) {
    const QString url = promotion_.imageUrl;
    logE(QStringLiteral("Failed show ") + url, LogError(error));
    // The address is recorded before the announcement, so a listener that redraws at once already
    // finds it among the failed ones.
    if (recordFailed(url))
        announceContextChanged();
}

void WidgetPromo::viewFailed(const QString& error) {
    const QString url = promotion_.imageUrl;
    logE(QStringLiteral("errorWidget ") + url, LogError(error));
    if (recordFailed(url))
        QTimer::singleShot(0, [] { announceContextChanged(); });
    showStub();
}

QRectF WidgetPromo::pictureRect() const {
    return painter_->pictureRect(QRectF(rect()));
}

void WidgetPromo::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void WidgetPromo::relayout() {
    const QRect picture = pictureRect().toRect();
    // Placed first, because the stub and the shimmer below take their size from this layer's
    // rect().
    pictureLayer_->setGeometry(picture);
    fitted_ = {};
    if (stub_)
        stub_->setGeometry(pictureLayer_->rect());
    if (shimmer_) {
        shimmer_->setFixedHeight(std::max(1, picture.height()));
        shimmer_->setGeometry(pictureLayer_->rect());
    }
    if (tone_)
        tone_->setGeometry(rect());
    overlay_->setGeometry(rect());

    const QRectF nameBox =
        painter_->nameBox(size(), static_cast<int>(promotion_.tags.size()), onlyPromotion_, *name_);
    name_->setGeometry(nameBox.toRect().normalized());
    // Decided from the box before normalized(), which turns a negative width into a positive one:
    // a name without room must be hidden, not shown in a flipped box.
    name_->setVisible(nameBox.width() > 0 && nameBox.height() > 0);
    name_->update();
    judgeGround();
}

QStringList WidgetPromo::shownTags() const {
    QStringList tags;
    for (int i = 0; i < promotion_.tags.size(); ++i)
        tags << tagText(i);
    return tags;
}

// Repeats the on-screen stacking at one pixel per logical unit, so text rectangles in card
// coordinates index the image directly. The name, the tags and the shimmer are left out.
QImage WidgetPromo::groundPicture() const {
    QImage picture(size(), QImage::Format_RGB32);
    // The page shows through wherever the card draws nothing.
    picture.fill(PageStyle::current().groundColor);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter_->paintGround(painter, rect());
    painter.save();
    painter.translate(pictureLayer_->pos());
    if (picture_ == Picture::shown)
        paintPicture(painter);
    else if (stub_)
        stub_->render(&painter, stub_->pos(), QRegion(), QWidget::DrawChildren);
    painter.restore();
    // Painted through the static function rather than from tone_, so a name veil set by an earlier
    // judgement is not handed in.
    if (tone_)
        WidgetPromoImageToneClassic::paintLayers(painter, rect(), PromoImageToneStyle::current());
    painter_->paintTone(painter, size());
    return picture;
}

void WidgetPromo::judgeGround() {
    // Drawing the ground of a card not shown yet would lay out its whole window from inside this
    // card's own layout: it is judged once shown.
    if (!isVisible() || judging_) {
        judgePending_ = true;
        return;
    }
    if (size().isEmpty())
        return;
    judging_ = true;
    // Cleared before the ground is drawn, so a request arriving during the drawing sets it again
    // and stays marked for the next show.
    judgePending_ = false;
    const PromoGround ground(groundPicture());
    QList<QRectF> lines;
    double nameBottom = 0;
    if (name_->isVisibleTo(this)) {
        for (const QRectF& line : name_->lineRects()) {
            // Line rectangles are relative to the name widget. With the name at y 300, lines at 0
            // to 20 and 20 to 40 become 300 to 320 and 320 to 340, giving a nameBottom of 340.
            lines << line.translated(name_->pos());
            nameBottom = std::max(nameBottom, lines.last().bottom());
        }
    }
    const QColor designed = name_->designedColor();
    // Without lines the colour stays invalid, so fails is false and the designed look is kept.
    const QColor beneath = lines.isEmpty() ? QColor() : ground.worstFor(designed, lines);
    const bool fails = beneath.isValid() && ColorContrast::fails(designed, beneath);
    if (tone_) {
        // Classic tones the picture: a name that cannot be read gets a veil behind it, not a new
        // colour.
        const double needed = ColorContrast::mendTarget(name_->fontSize());
        // A readable name resets the veil to 0, undoing an earlier one; if veilFor() finds no
        // strength that suffices, the veil is full.
        const double veil =
            fails ? ground.veilFor(designed, PromoImageToneStyle::current().baseColor, lines, needed)
                        .value_or(1.0)
                  : 0.0;
        tone_->setNameVeil(veil, nameBottom);
    } else {
        name_->setTextColor(
            fails ? TextLegibility::on(beneath, designed, name_->fontSize(), name_->designedColorKey())
                  : designed);
    }
    // Inks are judged at these boxes, so the boxes come first. QRect::bottom() is top + height -
    // 1: a name at 300 and 40 high passes 339.
    tagRects_ = painter_->tagBoxes(size(), shownTags(), name_->geometry().bottom());
    tagInks_ = painter_->tagInks(ground, tagRects_);
    overlay_->update();
    judging_ = false;
}

void WidgetPromo::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The flag starts out true, so the first show judges; later shows judge only if a request was
    // held back meanwhile.
    if (judgePending_)
        judgeGround();
}

void WidgetPromo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter_->paintGround(painter, rect());
}

void WidgetPromo::paintPicture(QPainter& painter) const {
    if (picture_ != Picture::shown || image_.isNull())
        return;
    const QSize box = pictureLayer_->size();
    if (box.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    if (fitted_.isNull() || fitted_.deviceIndependentSize().width() != box.width()) {
        // Fitted to the width, keeping its shape.
        const int heightPx = qRound(box.width() * ratio * image_.height() / std::max(1, image_.width()));
        fitted_ = QPixmap::fromImage(image_.scaled(qRound(box.width() * ratio), std::max(1, heightPx),
                                                   Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        fitted_.setDevicePixelRatio(ratio);
    }
    // Standing on the bottom edge, centred.
    const QSizeF size = fitted_.deviceIndependentSize();
    // In a box 250 high, a picture 200 high starts at y 50. A taller one gets a negative y, so its
    // top overflows and its foot stays in view.
    painter.drawPixmap(QPointF((box.width() - size.width()) / 2, box.height() - size.height()), fitted_);
}

void WidgetPromo::paintOverlay(QPainter& painter) {
    painter_->paintTone(painter, size());
    // Uses the boxes and inks stored by judgeGround() instead of judging while painting; both
    // lists are empty until the first judgement.
    painter_->paintOverlay(painter, size(), shownTags(), tagRects_, tagInks_);
}
