#pragma once

#include "ui/designed/designed_style.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QPainter;

// The indicator's colours and sizes under the design in force.
struct SliderIndicatorStyle {
    struct Dot {
        double size = 10; // logical pixels, not scaled
        QColor fill = Qt::transparent;
        QColor border = Qt::transparent;
        double borderWidth = 0;
    };
    Dot currentDot;
    Dot otherDot;
    QColor dotsBackground;
    double dotsRadius = 0;
    QColor pillColor;
    QFont pillFont;
    QColor pillTextColor;

    static SliderIndicatorStyle current();
};

// Where a slide show is: nothing for a single slide, a dot per slide for up to five, and a
// "current / total" pill for more. Colours and text follow the design preset in force.
class WidgetSliderIndicator : public QWidget {
public:
    enum class Form { none, dots, counter };

    explicit WidgetSliderIndicator(QWidget* parent = nullptr);

    void setState(int count, int currentIndex);
    int count() const { return count_; }
    int currentIndex() const { return currentIndex_; }

    static Form formFor(int count);
    Form form() const { return formFor(count_); }
    // The pill's text, such as "3 / 8"; empty unless the form is the counter.
    QString counterText() const;

    // Empty for the form without a view.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintDots(QPainter& painter);
    void paintCounter(QPainter& painter);

    int count_ = 0;
    int currentIndex_ = 0;
    DesignedStyle<SliderIndicatorStyle> style_;
};
