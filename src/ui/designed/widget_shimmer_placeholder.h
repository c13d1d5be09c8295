#pragma once

#include <QVariantAnimation>
#include <QWidget>

// A full-width box that shimmers while its content loads.
class WidgetShimmerPlaceholder : public QWidget {
public:
    explicit WidgetShimmerPlaceholder(double height, QWidget* parent = nullptr);

    // The preset colour at 30 % (base) and 60 % (highlight).
    static QColor baseColor();
    static QColor highlightColor();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation sweep_;
};
