#pragma once

#include "app/models/app_context.h"
#include "views/widgets/endless_pager.h"

#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class DishNameSizeGroup;
class WidgetSliderIndicator;
class PromoBarPageView;

// One page of the bar: a group of up to four recommended dishes, or one promotion.
struct PromoBarItem {
    QList<Recommendation> dishes;
    std::optional<Promotion> promotion;
};

// The bar's corners and margins under the design in force and at the display scale.
struct PromoBarStyle {
    double cornerRadius = 0;     // of the bar and its pages
    double indicatorMargin = 0;  // below the slide indicator
    double promotionPadding = 0; // around a promotion card, in reference units

    static PromoBarStyle current();
};

// The promotion bar under the loyalty panel: an endless carousel whose pages are the recommended
// dishes, four to a page, then the promotions one by one. It turns by itself every few seconds,
// follows the guest's swipes and shows where it is with the slide indicator. Its page position
// survives the home screen's rebuilds; its pages are made anew from each new input.
class WidgetPromoBar : public QWidget {
public:
    explicit WidgetPromoBar(QWidget* parent = nullptr);
    ~WidgetPromoBar() override;

    // How often the bar turns by itself, how long a turn takes, and how long a released swipe
    // takes to settle on its page.
    static inline int advanceMs = 6000;
    static inline int animationMs = 500;
    static inline int settleMs = 300;

    // The new input; pages are rebuilt when it (or the design or scale) differs from the last.
    void setItems(QList<Promotion> promotions, QList<Recommendation> recommendations);

    // Dish groups of four (the last may be smaller), then each promotion.
    static QList<PromoBarItem> initAllItems(const QList<Promotion>& promotions,
                                            const QList<Recommendation>& recommendations);
    // Item index for a page position: rounded (more than a half goes up, exactly a half down),
    // modulo the count.
    static int indexForPage(double page, int count) { return EndlessPager::indexForPage(page, count); }

    const QList<PromoBarItem>& allItems() const { return allItems_; }
    int itemCount() const { return static_cast<int>(allItems_.size()); }
    double page() const { return pager_.page(); }
    int currentIndex() const { return currentIndex_; }
    // Whether the guest can swipe (more than one item).
    bool isSwipeable() const { return itemCount() > 1; }

    void jumpToPage(double page) { pager_.jumpToPage(page); }
    void animateToPage(double page, int durationMs, const QEasingCurve& curve) {
        pager_.animateToPage(page, durationMs, curve);
    }
    // One tick of the auto-advance.
    void advance() { pager_.advance(); }

    // The page box of each item (square, bottom-centred, clipped to the corner radius).
    QWidget* pageWidget(int item) const;
    QWidget* pageView() const;
    WidgetSliderIndicator* indicator() const { return indicator_; }
    QTimer& autoAdvanceTimer() { return pager_.timer(); }
    QVariantAnimation& pageAnimation() { return pager_.animation(); }
    // Side of the square page, and the corner radius of the bar and its pages.
    double pageSide() const;
    static double cornerRadius();
    // Bottom margin of the indicator.
    static double indicatorMargin();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class PromoBarPageView;

    void rebuild();
    // Makes the cards of a dish page and answers how to place them in it.
    std::function<void(QWidget*)> dishGrid(QWidget* page, const QList<Recommendation>& dishes);
    void buildDishGrid(QWidget* page, const QList<Recommendation>& dishes);
    void placePages();
    // At rest the page widgets stand in their boxes; while the bar turns, pictures of them move.
    void livePages(const std::vector<std::pair<int, QRect>>& places);
    void filmPages(const std::vector<std::pair<int, QRect>>& places);
    void placeIndicator();
    // Follows the pager: index, pages and indicator.
    void pageMoved();
    void preload();
    QStringList imageUrls() const;

    QList<Promotion> promotions_;
    QList<Recommendation> recommendations_;
    QList<PromoBarItem> allItems_;
    QString builtSignature_;
    QStringList preloaded_;

    PromoBarPageView* pages_;
    WidgetSliderIndicator* indicator_;
    std::vector<QWidget*> pageWidgets_;
    std::map<int, QPixmap> filmPictures_; // by item, taken during the current turn
    std::shared_ptr<DishNameSizeGroup> nameSizes_;
    // Taken at every rebuild: the design and the scale are part of what the pages are made of.
    PromoBarStyle style_;
    EndlessPager pager_;

    bool positioned_ = false;
    int currentIndex_ = 0;
};
