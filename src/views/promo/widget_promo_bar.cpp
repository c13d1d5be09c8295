#include "views/promo/widget_promo_bar.h"

#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/services/service_display_scale.h"
#include "support/app/service_registry.h"
#include "support/ui/network_image_loader.h"
#include "views/promo/widget_promo.h"
#include "views/recommendation/dish_name_size_group.h"
#include "views/recommendation/widget_recommendation.h"
#include "views/widgets/widget_slider_indicator.h"

#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {
constexpr int kDishesPerPage = 4;
// The endless view starts this many rounds in, so the guest can swipe backwards too.
constexpr int kStartRounds = 10;
// A released swipe faster than this (pixels per second) and longer than the slop goes on to the
// next page in its direction even when it has not crossed the middle.
constexpr double kFlingVelocity = 300;
constexpr double kFlingSlop = 18;
constexpr qint64 kFlingFreshMs = 100;

// The usual ease-in-out: cubic Bézier (0.42, 0) (0.58, 1).
QEasingCurve easeInOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

int roundedPage(double page) {
    const double whole = std::trunc(page);
    return static_cast<int>(whole) + (page - whole > 0.5 ? 1 : 0);
}

bool isClassic() {
    return !isBasic() && !isModern();
}

// The card at its own shape, as large as fits the cell, centred in it.
QRect fitCard(const WidgetRecommendation* card, const QRectF& cell) {
    double width = cell.width();
    double height = card->heightForWidth(static_cast<int>(width));
    if (height > cell.height() && height > 0) {
        width = width * cell.height() / height;
        height = cell.height();
    }
    return QRectF(cell.left() + (cell.width() - width) / 2, cell.top() + (cell.height() - height) / 2, width,
                  height)
        .toRect();
}
} // namespace

// The page view: holds the page boxes and turns mouse drags (and the touches the platform turns
// into them) into swipes. Its state lives in WidgetPromoBar.
class PromoBarPageView : public QWidget {
public:
    explicit PromoBarPageView(WidgetPromoBar* bar)
        : QWidget(bar)
        , bar_(bar) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            bar_->pressed(event->position().x());
        event->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
    void mouseMoveEvent(QMouseEvent* event) override {
        bar_->dragged(event->position().x());
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            bar_->released();
        event->accept();
    }

private:
    WidgetPromoBar* bar_;
};

namespace {
// One square page: lays out its content whenever its size changes and clips it to the corners.
class PromoBarPage : public QWidget {
public:
    explicit PromoBarPage(QWidget* parent)
        : QWidget(parent) {}

    void setArrange(std::function<void(QWidget*)> arrange) { arrange_ = std::move(arrange); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        const double radius = WidgetPromoBar::cornerRadius();
        if (radius > 0) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), radius, radius);
            setMask(QRegion(path.toFillPolygon().toPolygon()));
        } else {
            clearMask();
        }
        if (arrange_)
            arrange_(this);
    }

private:
    std::function<void(QWidget*)> arrange_;
};
} // namespace

WidgetPromoBar::WidgetPromoBar(QWidget* parent)
    : QWidget(parent)
    , nameSizes_(std::make_shared<DishNameSizeGroup>()) {
    pages_ = new PromoBarPageView(this);
    indicator_ = new WidgetSliderIndicator(pages_);
    connect(&advanceTimer_, &QTimer::timeout, this, [this] { advance(); });
    connect(&animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setPosition(value.toDouble()); });
}

WidgetPromoBar::~WidgetPromoBar() {
    advanceTimer_.stop();
    animation_.stop();
}

QWidget* WidgetPromoBar::pageView() const {
    return pages_;
}

QWidget* WidgetPromoBar::pageWidget(int item) const {
    return item >= 0 && item < static_cast<int>(pageWidgets_.size()) ? pageWidgets_[item] : nullptr;
}

QList<PromoBarItem> WidgetPromoBar::initAllItems(const QList<Promotion>& promotions,
                                                 const QList<Recommendation>& recommendations) {
    QList<PromoBarItem> items;
    for (qsizetype i = 0; i < recommendations.size(); i += kDishesPerPage)
        items.append(PromoBarItem{recommendations.mid(i, kDishesPerPage), std::nullopt});
    for (const Promotion& promotion : promotions)
        items.append(PromoBarItem{{}, promotion});
    return items;
}

int WidgetPromoBar::indexForPage(double page, int count) {
    if (count <= 0)
        return 0;
    const int index = roundedPage(page) % count;
    return index < 0 ? index + count : index;
}

double WidgetPromoBar::cornerRadius() {
    if (isModern())
        return 0;
    return ext::f(di<ServiceZorvanDesign>()->designConfig().roundedCard.value_or(16));
}

double WidgetPromoBar::indicatorMargin() {
    return isClassic() ? ext::h(10) : ext::h(20);
}

double WidgetPromoBar::pageSide() const {
    const double side = di<ServiceDisplayScale>()->isWideScreen() ? ext::f(500) : ext::w(344);
    // Never more than the bar has room for.
    return std::max(0.0, std::min({side, double(width()), double(height())}));
}

void WidgetPromoBar::setItems(QList<Promotion> promotions, QList<Recommendation> recommendations) {
    promotions_ = std::move(promotions);
    recommendations_ = std::move(recommendations);
    // What the pages are made of: the input, the design and the scale.
    QString signature;
    for (const Promotion& promotion : promotions_)
        signature += QString::fromStdString(promotion.toJson().dump());
    signature += QLatin1Char('|');
    for (const Recommendation& recommendation : recommendations_)
        signature += QString::fromStdString(recommendation.toJson().dump());
    const auto design = di<ServiceZorvanDesign>();
    signature += QStringLiteral("|%1|%2|%3|%4|%5|")
                     .arg(int(design->activePreset()))
                     .arg(int(getColorTheme()))
                     .arg(ext::w(1000))
                     .arg(ext::h(1000))
                     .arg(ext::f(1000));
    signature += QString::fromStdString(design->designConfig().toJson().dump());
    if (signature != builtSignature_) {
        builtSignature_ = signature;
        rebuild();
    }
    if (isVisible())
        preload();
}

void WidgetPromoBar::rebuild() {
    allItems_ = initAllItems(promotions_, recommendations_);
    // Later, not now: a card's own failure report can be what rebuilds the bar.
    for (QWidget* page : pageWidgets_) {
        page->hide();
        page->deleteLater();
    }
    pageWidgets_.clear();

    const int count = itemCount();
    int promotionCount = 0;
    for (const PromoBarItem& item : allItems_)
        promotionCount += item.promotion ? 1 : 0;
    for (const PromoBarItem& item : allItems_) {
        auto* page = new PromoBarPage(pages_);
        if (item.promotion) {
            auto* promo = new WidgetPromo(*item.promotion, promotionCount == 1, page);
            promo->setAccessibleName(item.promotion->name);
            page->setArrange([promo](QWidget* box) {
                const int pad = isModern() ? 20 : 0;
                promo->setGeometry(box->rect().adjusted(pad, pad, -pad, -pad));
            });
        } else {
            page->setArrange(dishGrid(page, item.dishes));
        }
        pageWidgets_.push_back(page);
    }
    indicator_->raise();

    // The position survives the rebuild; an endless view keeps some pages to go back through.
    if (count <= 1) {
        animation_.stop();
        page_ = 0;
    } else if (!positioned_ || page_ < count) {
        page_ = kStartRounds * count + indexForPage(page_, count);
    }
    positioned_ = count > 0;
    shownPage_ = roundedPage(page_);
    currentIndex_ = indexForPage(page_, count);
    placePages();
}

std::function<void(QWidget*)> WidgetPromoBar::dishGrid(QWidget* page, const QList<Recommendation>& dishes) {
    QList<WidgetRecommendation*> cards;
    const bool single = dishes.size() == 1;
    for (const Recommendation& dish : dishes)
        cards << new WidgetRecommendation(dish, single, nameSizes_, page);
    return [cards](QWidget* box) {
        // Lifted clear of the indicator.
        const double lift = indicatorMargin() + 20 + ext::h(20);
        const QRectF area(0, 0, box->width(), std::max(0.0, box->height() - lift));
        if (cards.size() == 1) {
            cards[0]->setGeometry(fitCard(cards[0], area));
            return;
        }
        const double cellWidth = area.width() / 2 - ext::w(5);
        const double cellHeight = area.height() / 2 - ext::h(5);
        const double rowLeft = (area.width() - (2 * cellWidth + ext::w(10))) / 2;
        // Rows of two from the bottom up; a lone row keeps to the upper half.
        const int firstRow = cards.size() <= 2 ? 1 : 0;
        for (int i = 0; i < cards.size(); ++i) {
            const int row = firstRow + i / 2;
            const int column = i % 2;
            const double top = area.height() - (row + 1) * cellHeight - row * ext::h(10);
            const double left = rowLeft + column * (cellWidth + ext::w(10));
            cards[i]->setGeometry(fitCard(cards[i], QRectF(left, top, cellWidth, cellHeight)));
        }
    };
}

void WidgetPromoBar::placePages() {
    pages_->setGeometry(rect());
    const int count = itemCount();
    const int width = pages_->width();
    const int side = static_cast<int>(pageSide());
    const int first = static_cast<int>(std::floor(page_));
    const int left = qRound(-(page_ - first) * width);
    std::vector<bool> shown(pageWidgets_.size(), false);
    for (int k = 0; k < 2 && count > 0; ++k) {
        const int x = left + k * width;
        if (x >= width || (k == 1 && x == width))
            break;
        const int slotItem = ((first + k) % count + count) % count;
        QWidget* page = pageWidgets_[slotItem];
        const QRect box(x + (width - side) / 2, pages_->height() - side, side, side);
        if (page->geometry() != box)
            page->setGeometry(box);
        shown[slotItem] = true;
        if (count == 1)
            break;
    }
    for (size_t i = 0; i < pageWidgets_.size(); ++i)
        pageWidgets_[i]->setVisible(shown[i]);
    placeIndicator();
}

void WidgetPromoBar::placeIndicator() {
    indicator_->setState(itemCount(), currentIndex_);
    const QSize size = indicator_->sizeHint();
    const QRect place((pages_->width() - size.width()) / 2,
                      pages_->height() - qRound(indicatorMargin()) - size.height(), size.width(),
                      size.height());
    if (indicator_->geometry() != place)
        indicator_->setGeometry(place);
    indicator_->setVisible(itemCount() > 1);
    indicator_->raise();
}

void WidgetPromoBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placePages();
}

void WidgetPromoBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    preloaded_.clear();
    preload();
    restartAdvance();
}

void WidgetPromoBar::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    advanceTimer_.stop();
    animation_.stop();
    dragging_ = false;
}

QStringList WidgetPromoBar::imageUrls() const {
    QStringList urls;
    for (const Promotion& promotion : promotions_)
        if (!promotion.imageUrl.isEmpty())
            urls << promotion.imageUrl;
    for (const Recommendation& recommendation : recommendations_)
        if (!recommendation.imageUrl.isEmpty())
            urls << recommendation.imageUrl;
    return urls;
}

void WidgetPromoBar::preload() {
    const QStringList urls = imageUrls();
    if (urls == preloaded_)
        return;
    preloaded_ = urls;
    if (!urls.isEmpty())
        di<NetworkImageLoader>()->preload(urls);
}

void WidgetPromoBar::setPosition(double page) {
    const int count = itemCount();
    // A single page cannot move.
    page_ = count > 1 ? std::max(0.0, page) : 0.0;
    currentIndex_ = indexForPage(page_, count);
    const int shown = roundedPage(page_);
    if (shown != shownPage_) {
        shownPage_ = shown;
        restartAdvance();
    }
    placePages();
}

void WidgetPromoBar::restartAdvance() {
    if (isVisible())
        advanceTimer_.start(advanceMs);
}

void WidgetPromoBar::jumpToPage(double page) {
    animation_.stop();
    setPosition(page);
}

void WidgetPromoBar::animateToPage(double page, int durationMs, const QEasingCurve& curve) {
    animation_.stop();
    if (durationMs <= 0) {
        setPosition(page);
        return;
    }
    animation_.setStartValue(page_);
    animation_.setEndValue(page);
    animation_.setDuration(durationMs);
    animation_.setEasingCurve(curve);
    animation_.start();
}

void WidgetPromoBar::advance() {
    // A guest's finger on the bar has the last word.
    if (!isVisible() || dragging_)
        return;
    const int count = itemCount();
    if (count == 0)
        return;
    int page = static_cast<int>(page_);
    // Past the count: back to the page that shows the same item, unseen, so the numbers stay small.
    if (count < page) {
        jumpToPage(page % count);
        page %= count;
    }
    animateToPage(page + 1, animationMs, easeInOut());
}

void WidgetPromoBar::pressed(double x) {
    if (!isSwipeable())
        return;
    animation_.stop();
    dragging_ = true;
    pressX_ = x;
    lastX_ = x;
    pressPage_ = page_;
    velocity_ = 0;
    sinceMove_.start();
}

void WidgetPromoBar::dragged(double x) {
    if (!dragging_)
        return;
    const qint64 elapsed = sinceMove_.elapsed();
    if (elapsed >= 1) {
        const double instant = (x - lastX_) * 1000.0 / elapsed;
        velocity_ = 0.6 * instant + 0.4 * velocity_;
        lastX_ = x;
        sinceMove_.restart();
    }
    const double width = std::max(1, pages_->width());
    setPosition(pressPage_ - (x - pressX_) / width);
}

void WidgetPromoBar::released() {
    if (!dragging_)
        return;
    dragging_ = false;
    if (sinceMove_.elapsed() > kFlingFreshMs)
        velocity_ = 0;
    const double travelled = std::abs(page_ - pressPage_) * std::max(1, pages_->width());
    double target = std::floor(page_ + 0.5);
    if (std::abs(velocity_) > kFlingVelocity && travelled > kFlingSlop)
        target = velocity_ < 0 ? std::floor(page_) + 1 : std::ceil(page_) - 1;
    animateToPage(std::max(0.0, target), settleMs, QEasingCurve(QEasingCurve::OutCubic));
}
