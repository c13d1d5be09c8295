#pragma once

#include "app/libs/zorvan_core/models/text_style.h"
#include "app/models/app_context.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class DishNameSizeGroup;
class EventBusSubscriberBase;
class WidgetDishPlaceholder;
class WidgetShimmerPlaceholder;

// The look of recommendation cards under the design in force.
struct RecommendationStyle {
    TextStyle textStyle;              // the preset's small style; the card sizes it to its width
    bool weightLooksLikeName = false; // the weight is drawn in the name's variations
    QColor cardColor;                 // when the photo gives none
    // The designed colours, each with the key it has in the design.
    QColor nameColor;
    QColor weightColor;
    QColor priceColor;
    QColor currencyColor;
    const char* nameKey = "";
    const char* weightKey = "";
    const char* priceKey = "";
    const char* currencyKey = "";
    bool coverPhoto = false; // rectangular photos cover their box; square ones are shown whole

    static RecommendationStyle current();
};

// One recommended dish on the promotion bar: photo, name, weight and price, on the card colour
// the design asks for (possibly taken from the photo).
class WidgetRecommendation : public QWidget {
public:
    // `single`: the card is alone on its page (its larger form); `group`: the bar's shared name size.
    WidgetRecommendation(Recommendation recommendation, bool single, std::shared_ptr<DishNameSizeGroup> group,
                         QWidget* parent = nullptr);
    ~WidgetRecommendation() override;

    const Recommendation& recommendation() const { return recommendation_; }
    bool isSingle() const { return single_; }
    // Width over height of the card: 427/548 single, 176/225 in the grid.
    double aspectRatio() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // The weight ("250 g", gaps as no-break spaces; empty for none) and price ("1 990") texts.
    static QString weightText(const Recommendation& recommendation);
    static QString priceText(const Recommendation& recommendation);
    // The name as drawn: prices kept whole, upper case when the design writes so.
    QString nameText() const;

    // What the card shows now.
    QColor backgroundColor() const;
    double cornerRadius() const;
    // The texts' colours on the card's ground: the designed ones, mended only where they cannot be
    // read there.
    QColor nameColor() const;
    QColor weightColor() const;
    QColor priceColor() const;
    QColor currencyColor() const;
    // The name's size: the smallest that every card of the group fits, never below the least size.
    double nameFontSize() const;
    // The largest size at which this card's own name fits on its line, or the least size.
    double fittingNameSize() const { return fittingNameSize_; }
    // The least size of the name: 10, or the guest's reading floor where that is larger.
    double leastNameSize() const;
    // The name as drawn: one line, ending in "…" when it is still too long at its size.
    QString shownName() const;
    // The texts' fonts and where the photo goes, for the current width.
    QFont shownNameFont() const { return nameFont(nameFontSize()); }
    QFont shownPriceFont() const { return rowFont(); }
    QRectF photoRect() const { return layoutFor(width()).photo; }
    // Where the placeholder picture stands: a square centred in the photo's box.
    QRectF placeholderRect() const;
    QRectF nameRect() const { return layoutFor(width()).name; }
    QRectF rowRect() const { return layoutFor(width()).row; }
    bool isPhotoMissing() const { return photoMissing_; }
    bool isPhotoShown() const { return !photo_.isNull(); }
    bool isLoading() const { return loading_; }
    bool isShimmerShown() const;
    bool isPlaceholderShown() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layout {
        double unit = 1;
        double rowSize = 12;       // the weight and price
        double leastNameSize = 10; // the name shrinks no further
        QRectF photo;
        QRectF name;
        QRectF row;
    };
    // The colours the texts are painted in on one ground, at the sizes they were judged for.
    struct Inks {
        QColor ground;
        double nameSize = 0;
        double rowSize = 0;
        QColor name;
        QColor weight;
        QColor price;
        QColor currency;
    };
    // The least pixel sizes that keep the texts readable on the display in force.
    struct Floors {
        double scale = 0;
        double name = 0;
        double row = 0;
    };
    const Floors& floors() const;
    Layout layoutFor(double width) const;
    const Inks& inksOn(const QColor& ground) const;
    QFont nameFont(double size) const;
    QFont rowFont() const;
    QFont weightFont() const;
    void measureName();
    void placeChildren();
    void startLoad();
    void onPhoto(const QImage& image, bool failed);
    void showPlaceholder();

    Recommendation recommendation_;
    bool single_;
    std::shared_ptr<DishNameSizeGroup> group_;
    // The bar builds its cards anew after each design change.
    RecommendationStyle style_;

    bool mounted_ = false;
    bool photoMissing_ = false;
    bool loading_ = false;
    QImage photo_;
    double fittingNameSize_ = 0;
    mutable Floors floors_;
    mutable std::optional<Inks> inks_;
    WidgetShimmerPlaceholder* shimmer_ = nullptr;
    WidgetDishPlaceholder* placeholder_ = nullptr;
    std::shared_ptr<EventBusSubscriberBase> subscription_;
    // Tells a finished load whether the card still exists.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
