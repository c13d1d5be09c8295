#pragma once

#include <QVariantAnimation>
#include <QWidget>

// The designed waiting indicator: the brand's preloader file when one is configured and was
// preloaded, otherwise four dots turning once a second.
class WidgetAppProgressIndicator : public QWidget {
public:
    enum class Kind { dots, image, svg, empty };

    explicit WidgetAppProgressIndicator(QWidget* parent = nullptr);

    // What the design in force asks for, and the asset path when it names a file.
    static Kind kind(QString* assetPath = nullptr);
    double angle() const; // radians

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintDots(QPainter& painter);

    QVariantAnimation turn_;
};
