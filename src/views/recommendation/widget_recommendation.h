#pragma once

#include "app/models/app_context.h"

#include <QWidget>
#include <memory>

class DishNameSizeGroup;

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Recommendation recommendation_;
    bool single_;
    std::shared_ptr<DishNameSizeGroup> group_;
};
