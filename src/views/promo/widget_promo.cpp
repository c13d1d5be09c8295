#include "views/promo/widget_promo.h"

#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/models/events.h"
#include "app/services/service_app_context.h"
#include "support/app/service_registry.h"
#include "support/libs/logger/log.h"
#include "support/tools/network_image_loader.h"
#include "support/tools/tools_event_bus.h"
#include "ui/designed/widget_promo_stub.h"
#include "ui/designed/widget_shimmer_placeholder.h"
#include "views/promo/widget_promo_image_tone_classic.h"
#include "views/promo/widget_promo_name.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <functional>

namespace {
// Modern: the picture's inset and the share of the card its dark tone covers.
constexpr double kModernInset = 10;
constexpr double kModernToneShare = 63.0 / 110.0;
constexpr double kModernNameInset = 35;
constexpr double kModernTagHeight = 30;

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

std::optional<QColor> bannerLabelTextColor() {
    return di<ServiceZorvanDesign>()->designConfig().bannerLabelTextColor;
}
} // namespace

// A plain drawing surface whose painting the card does.
class WidgetPromo::Layer : public QWidget {
public:
    Layer(std::function<void(QPainter&)> paint, QWidget* parent)
        : QWidget(parent)
        , paint_(std::move(paint)) {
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
    , onlyPromotion_(onlyPromotion) {
    pictureLayer_ = new Layer([this](QPainter& painter) { paintPicture(painter); }, this);
    if (!isBasic() && !isModern())
        tone_ = new WidgetPromoImageToneClassic(this);
    overlay_ = new Layer([this](QPainter& painter) { paintOverlay(painter); }, this);
    name_ = new WidgetPromoName(promotion_, isModern() ? 2 : 3, this);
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
    const QString& tag = promotion_.tags.value(index);
    // Only the modern labels follow the design's capitals.
    return isModern() ? ext::toUpperCaseIfDefault(tag) : tag;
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
    loader->load(url, pictureLayer_, [this](const QImage& image, const QString& error) {
        if (error.isEmpty())
            pictureArrived(image);
        else
            viewFailed(error);
    });
}

void WidgetPromo::showStub() {
    picture_ = Picture::stub;
    if (shimmer_)
        delete shimmer_.data();
    if (!stub_) {
        stub_ = new WidgetPromoStub(pictureLayer_);
        stub_->setGeometry(pictureLayer_->rect());
        stub_->show();
    }
}

void WidgetPromo::pictureArrived(const QImage& image) {
    picture_ = Picture::shown;
    image_ = image;
    fitted_ = {};
    if (shimmer_)
        delete shimmer_.data();
    pictureLayer_->update();
}

void WidgetPromo::loadFailed(const QString& error) {
    const QString url = promotion_.imageUrl;
    logE(QStringLiteral("Failed show ") + url, LogError(error));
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
    const QRectF card(rect());
    return isModern() ? card.adjusted(kModernInset, kModernInset, -kModernInset, -kModernInset) : card;
}

void WidgetPromo::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void WidgetPromo::relayout() {
    const QRect picture = pictureRect().toRect();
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

    const double W = width();
    const double H = height();
    const int tags = static_cast<int>(promotion_.tags.size());
    QRectF nameBox;
    if (isModern()) {
        const double left = 20 + kModernNameInset;
        const double textWidth = std::max(1.0, W - 2 * left);
        const double tagsHeight = tags * kModernTagHeight;
        const double room = std::max(1.0, H - 30 - tagsHeight - 10 - 2 * kModernNameInset);
        const double textHeight = std::min(room, name_->textHeight(QSizeF(textWidth, room)));
        nameBox = QRectF(left, kModernNameInset, textWidth, textHeight);
    } else if (isBasic()) {
        const double top = ext::h(20) + ext::h(20) + ext::h(10);
        const double bottom = H - 20 - (onlyPromotion_ ? 0 : 40);
        nameBox = QRectF(ext::w(20), top, W - 2 * ext::w(20), bottom - top);
    } else {
        const double top = ext::h(30) + ext::h(5) + (tags > 0 ? 20 : 0) + ext::h(25);
        nameBox = QRectF(ext::w(20) + 25, top, W - 2 * ext::w(20) - 50, H - top);
    }
    name_->setGeometry(nameBox.toRect().normalized());
    name_->setVisible(nameBox.width() > 0 && nameBox.height() > 0);
    name_->update();
}

void WidgetPromo::paintEvent(QPaintEvent*) {
    // The classic card stands on black ground; the others show the bar beneath the picture.
    if (!isBasic() && !isModern()) {
        QPainter painter(this);
        painter.fillRect(rect(), di<ServiceZorvanDesign>()->classic().colorPlain000000);
    }
}

void WidgetPromo::paintPicture(QPainter& painter) {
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
    painter.drawPixmap(QPointF((box.width() - size.width()) / 2, box.height() - size.height()), fitted_);
}

void WidgetPromo::paintOverlay(QPainter& painter) {
    const double W = width();
    const double H = height();
    if (isModern()) {
        const auto& modern = di<ServiceZorvanDesign>()->modern();
        const QRectF picture = pictureRect();
        const QRectF tone(picture.left(), picture.top(), picture.width(), H * kModernToneShare);
        QLinearGradient gradient(0, tone.top(), 0, tone.bottom());
        gradient.setColorAt(0, QColor(0, 0, 0, 255));
        gradient.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(tone, gradient);
        const QColor stroke = modern.colorBasicD0D0D0;
        painter.fillRect(QRectF(0, 0, 45, 2), stroke);
        painter.fillRect(QRectF(W - 45, 0, 45, 2), stroke);
        painter.fillRect(QRectF(0, 0, 2, H), stroke);
        painter.fillRect(QRectF(W - 2, 0, 2, H), stroke);
        painter.fillRect(QRectF(0, H - 1.5, 20, 1.5), stroke);
        painter.fillRect(QRectF(W - 20, H - 2, 20, 2), stroke);
    } else if (!isBasic()) {
        const QColor stroke = di<ServiceZorvanDesign>()->classic().colorSecondary625225;
        const double t = 1.5;
        const double inset = 20;
        const double bottomLength = ext::w(100);
        painter.fillRect(QRectF(inset, inset, W - 2 * inset, t), stroke);
        painter.fillRect(QRectF(inset, inset, t, H - 2 * inset), stroke);
        painter.fillRect(QRectF(W - inset - t, inset, t, H - 2 * inset), stroke);
        painter.fillRect(QRectF(inset, H - inset - t, bottomLength, t), stroke);
        painter.fillRect(QRectF(W - inset - bottomLength, H - inset - t, bottomLength, t), stroke);
    }
    paintTags(painter);
}

void WidgetPromo::paintTags(QPainter& painter) {
    tagRects_.clear();
    const int count = static_cast<int>(promotion_.tags.size());
    if (count == 0)
        return;
    const double W = width();
    if (isModern()) {
        const auto& modern = di<ServiceZorvanDesign>()->modern();
        const TextStyle style = sharedStyleSmall14();
        const QFont font = style.toFont();
        const QFontMetricsF metrics(font);
        const double maxWidth = std::max(0.0, W - 40);
        double y = name_->geometry().bottom() + 1 + 10;
        for (int i = 0; i < count; ++i) {
            const QColor border = i == 0 ? modern.colorGeneralFF6060 : modern.colorSecondaryFFDC60;
            const QColor text = i == 0 ? modern.colorGeneralFF6060
                                       : bannerLabelTextColor().value_or(modern.colorSecondaryFFDC60);
            const QString shown =
                metrics.elidedText(tagText(i), Qt::ElideRight, std::max(0.0, maxWidth - 20));
            const double boxWidth = std::min(maxWidth, metrics.horizontalAdvance(shown) + 20);
            const QRectF box((W - boxWidth) / 2, y, boxWidth, kModernTagHeight);
            tagRects_ << box;
            painter.setPen(QPen(border, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box.adjusted(1, 1, -1, -1));
            painter.setFont(font);
            painter.setPen(text);
            painter.drawText(QRectF(box.left() + 10, box.top() + 6, box.width() - 20, box.height() - 6),
                             Qt::AlignLeft | Qt::AlignTop, shown);
            y += kModernTagHeight;
        }
        return;
    }
    painter.setPen(Qt::NoPen);
    const QFont font = sharedStyleSmall12().toFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    if (isBasic()) {
        const auto& basic = di<ServiceZorvanDesign>()->basic();
        const double height = ext::h(20);
        const double pad = ext::w(5);
        double x = ext::w(20);
        const double right = W - ext::w(20);
        const double y = ext::h(20);
        for (int i = 0; i < count && x < right; ++i) {
            const QString shown =
                metrics.elidedText(tagText(i), Qt::ElideRight, std::max(0.0, right - x - 2 * pad));
            const QRectF box(x, y, std::min(right - x, metrics.horizontalAdvance(shown) + 2 * pad), height);
            tagRects_ << box;
            painter.setPen(Qt::NoPen);
            painter.setBrush(i == 0 ? basic.colorGeneralFF1E1E : basic.color101010);
            painter.drawRoundedRect(box, 4, 4);
            painter.setPen(basic.colorBasicF8F8F8);
            painter.drawText(box.adjusted(pad, 0, -pad, 0), Qt::AlignLeft | Qt::AlignVCenter, shown);
            x = box.right() + ext::w(5);
        }
        return;
    }
    // Classic: the row ends 15 short of the padded right edge; the tags keep their order.
    const auto& classic = di<ServiceZorvanDesign>()->classic();
    const double left = ext::w(20);
    double right = W - ext::w(20) - 15;
    const double y = ext::h(30) + ext::h(5);
    QList<double> widths;
    double total = 0;
    for (int i = 0; i < count; ++i) {
        widths << metrics.horizontalAdvance(tagText(i)) + 10;
        total += widths.last();
    }
    double x = std::max(left, right - total);
    const QColor textColor = bannerLabelTextColor().value_or(classic.colorBasicD8D8D8);
    for (int i = 0; i < count && x < right; ++i) {
        const double boxWidth = std::min(widths[i], right - x);
        const QRectF box(x, y, boxWidth, 20);
        const QString shown = metrics.elidedText(tagText(i), Qt::ElideRight, std::max(0.0, boxWidth - 10));
        tagRects_ << box;
        painter.fillRect(box, i == 0 ? classic.colorGeneralD1B155 : classic.colorBasic080808);
        painter.setPen(textColor);
        painter.drawText(box.adjusted(5, 0, -5, 0), Qt::AlignLeft | Qt::AlignVCenter, shown);
        x += boxWidth;
    }
}
