#include "views/recommendation/widget_recommendation.h"

#include "views/recommendation/dish_name_size_group.h"

#include <QPainter>
#include <cmath>

WidgetRecommendation::WidgetRecommendation(Recommendation recommendation, bool single,
                                           std::shared_ptr<DishNameSizeGroup> group, QWidget* parent)
    : QWidget(parent)
    , recommendation_(std::move(recommendation))
    , single_(single)
    , group_(std::move(group)) {}

WidgetRecommendation::~WidgetRecommendation() {
    if (group_)
        group_->remove(this);
}

double WidgetRecommendation::aspectRatio() const {
    return single_ ? 427.0 / 548.0 : 176.0 / 225.0;
}

int WidgetRecommendation::heightForWidth(int width) const {
    return static_cast<int>(std::lround(width / aspectRatio()));
}

void WidgetRecommendation::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, recommendation_.name);
}
