#include "views/promo/widget_promo_bar.h"

#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/services/service_display_scale.h"
#include "support/app/service_registry.h"
#include "support/tools/network_image_loader.h"
#include "views/promo/widget_promo.h"
#include "views/recommendation/dish_name_size_group.h"
#include "views/recommendation/widget_recommendation.h"
#include "views/widgets/banded_painting.h"
#include "views/widgets/widget_slider_indicator.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The shortest time on the turn's clock between two drawn frames of a turn: 30 frames a second.
constexpr int kTurnFrameMs = 30;

constexpr int kDishesPerPage = 4;
// The endless view starts this many rounds in, so the guest can swipe backwards too.
constexpr int kStartRounds = 10;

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
// into them) into swipes. Its state lives in WidgetPromoBar and its pager.
class PromoBarPageView : public QWidget {
public:
    explicit PromoBarPageView(WidgetPromoBar* bar)
        : QWidget(bar)
        , bar_(bar) {}

    // One page of the film: its picture, where it stands now and the shape it is cut to.
    struct FilmPlace {
        QPixmap picture;
        QRect box;
        QRegion mask;
    };

    // While the bar turns, the view paints pictures of the pages taken when the turn began instead
    // of the page widgets: a frame then costs two copies, not two pages of cards, text and effects.
    void showFilm(std::vector<FilmPlace> places) {
        film_ = std::move(places);
        update();
    }
    void clearFilm() {
        if (film_.empty())
            return;
        film_.clear();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (film_.empty())
            return;
        QPainter painter(this);
        for (const FilmPlace& place : film_) {
            painter.save();
            if (!place.mask.isEmpty())
                painter.setClipRegion(place.mask.translated(place.box.topLeft()));
            BandedPainting::drawPixmap(painter, place.box.topLeft(), place.picture);
            painter.restore();
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            bar_->pager_.pressed(event->position().x());
        event->accept();
    }
    // The second press of a double tap still holds the page, but the double tap itself belongs to
    // the home screen (it shows the service buttons).
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        mousePressEvent(event);
        event->ignore();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        bar_->pager_.dragged(event->position().x());
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            bar_->pager_.released();
        event->accept();
    }

private:
    WidgetPromoBar* bar_;
    std::vector<FilmPlace> film_;
};

namespace {
// One square page: lays out its content whenever its size changes and clips it to the corners.
class PromoBarPage : public QWidget {
public:
    PromoBarPage(double radius, QWidget* parent)
        : QWidget(parent)
        , radius_(radius) {}

    void setArrange(std::function<void(QWidget*)> arrange) { arrange_ = std::move(arrange); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (radius_ > 0) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), radius_, radius_);
            setMask(QRegion(path.toFillPolygon().toPolygon()));
        } else {
            clearMask();
        }
        if (arrange_)
            arrange_(this);
    }

private:
    double radius_;
    std::function<void(QWidget*)> arrange_;
};
} // namespace

PromoBarStyle PromoBarStyle::current() {
    PromoBarStyle style;
    style.cornerRadius =
        isModern() ? 0 : ext::f(di<ServiceZorvanDesign>()->designConfig().roundedCard.value_or(16));
    // Classic keeps the indicator closer to the bottom.
    style.indicatorMargin = !isBasic() && !isModern() ? ext::h(10) : ext::h(20);
    // Modern pages are padded 20 reference units all round.
    style.promotionPadding = isModern() ? 20 : 0;
    return style;
}

WidgetPromoBar::WidgetPromoBar(QWidget* parent)
    : QWidget(parent)
    , nameSizes_(std::make_shared<DishNameSizeGroup>())
    , pager_(EndlessPager::Hooks{
                 .count = [this] { return itemCount(); },
                 .swipeable = [this] { return isSwipeable(); },
                 .active = [this] { return isVisible(); },
                 .pageWidth = [this] { return pages_->width(); },
                 .moved = [this] { pageMoved(); },
                 // A single page cannot move.
                 .pinSingleItem = true,
                 .animationFrameMs = kTurnFrameMs,
             },
             EndlessPager::Durations{&advanceMs, &animationMs, &settleMs}) {
    pages_ = new PromoBarPageView(this);
    indicator_ = new WidgetSliderIndicator(pages_);
}

WidgetPromoBar::~WidgetPromoBar() {
    pager_.halt();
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

double WidgetPromoBar::cornerRadius() {
    return PromoBarStyle::current().cornerRadius;
}

double WidgetPromoBar::indicatorMargin() {
    return PromoBarStyle::current().indicatorMargin;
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
    style_ = PromoBarStyle::current();
    allItems_ = initAllItems(promotions_, recommendations_);
    // Later, not now: a card's own failure report can be what rebuilds the bar.
    for (QWidget* page : pageWidgets_) {
        page->hide();
        page->deleteLater();
    }
    pageWidgets_.clear();
    filmPictures_.clear();

    const int count = itemCount();
    int promotionCount = 0;
    for (const PromoBarItem& item : allItems_)
        promotionCount += item.promotion ? 1 : 0;
    for (const PromoBarItem& item : allItems_) {
        auto* page = new PromoBarPage(style_.cornerRadius, pages_);
        if (item.promotion) {
            auto* promo = new WidgetPromo(*item.promotion, promotionCount == 1, page);
            promo->setAccessibleName(item.promotion->name);
            const double padding = style_.promotionPadding;
            page->setArrange([promo, padding](QWidget* box) {
                const QMarginsF pad = padding > 0 ? ext::allDynamic(padding) : QMarginsF();
                promo->setGeometry(QRectF(box->rect()).marginsRemoved(pad).toRect());
            });
        } else {
            page->setArrange(dishGrid(page, item.dishes));
        }
        pageWidgets_.push_back(page);
    }
    indicator_->raise();

    // The position survives the rebuild; an endless view keeps some pages to go back through.
    double page = pager_.page();
    if (count <= 1) {
        pager_.animation().stop();
        page = 0;
    } else if (!positioned_ || page < count) {
        page = kStartRounds * count + indexForPage(page, count);
    }
    positioned_ = count > 0;
    pager_.place(page);
    currentIndex_ = indexForPage(page, count);
    placePages();
}

std::function<void(QWidget*)> WidgetPromoBar::dishGrid(QWidget* page, const QList<Recommendation>& dishes) {
    QList<WidgetRecommendation*> cards;
    const bool single = dishes.size() == 1;
    for (const Recommendation& dish : dishes)
        cards << new WidgetRecommendation(dish, single, nameSizes_, page);
    const double margin = style_.indicatorMargin;
    return [cards, margin](QWidget* box) {
        // Lifted clear of the indicator.
        const double lift = margin + 20 + ext::h(20);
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
    const double position = pager_.page();
    const int first = static_cast<int>(std::floor(position));
    const int left = qRound(-(position - first) * width);
    std::vector<std::pair<int, QRect>> places; // item and page box, left to right
    for (int k = 0; k < 2 && count > 0; ++k) {
        const int x = left + k * width;
        if (x >= width || (k == 1 && x == width))
            break;
        const int slotItem = ((first + k) % count + count) % count;
        places.emplace_back(slotItem, QRect(x + (width - side) / 2, pages_->height() - side, side, side));
        if (count == 1)
            break;
    }
    const bool turning = pager_.animation().state() == QAbstractAnimation::Running && count > 1;
    if (turning)
        filmPages(places);
    else
        livePages(places);
    placeIndicator();
}

void WidgetPromoBar::livePages(const std::vector<std::pair<int, QRect>>& places) {
    filmPictures_.clear();
    pages_->clearFilm();
    std::vector<bool> shown(pageWidgets_.size(), false);
    for (const auto& [item, box] : places) {
        QWidget* page = pageWidgets_[item];
        if (page->geometry() != box)
            page->setGeometry(box);
        shown[item] = true;
    }
    for (size_t i = 0; i < pageWidgets_.size(); ++i)
        pageWidgets_[i]->setVisible(shown[i]);
}

void WidgetPromoBar::filmPages(const std::vector<std::pair<int, QRect>>& places) {
    // A page is pictured the first time the turn shows it, live and in place (so that its cards
    // have started their pictures), then stands aside until the turn ends.
    std::vector<PromoBarPageView::FilmPlace> film;
    for (const auto& [item, box] : places) {
        auto picture = filmPictures_.find(item);
        if (picture == filmPictures_.end()) {
            QWidget* page = pageWidgets_[item];
            if (page->geometry() != box)
                page->setGeometry(box);
            page->setVisible(true);
            picture = filmPictures_.emplace(item, page->grab()).first;
        }
        film.push_back({picture->second, box, pageWidgets_[item]->mask()});
    }
    for (QWidget* page : pageWidgets_)
        page->setVisible(false);
    pages_->showFilm(std::move(film));
}

void WidgetPromoBar::placeIndicator() {
    indicator_->setState(itemCount(), currentIndex_);
    const QSize size = indicator_->sizeHint();
    const QRect place((pages_->width() - size.width()) / 2,
                      pages_->height() - qRound(style_.indicatorMargin) - size.height(), size.width(),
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
    pager_.restartAdvance();
}

void WidgetPromoBar::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    pager_.halt();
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

void WidgetPromoBar::pageMoved() {
    currentIndex_ = indexForPage(pager_.page(), itemCount());
    placePages();
}
