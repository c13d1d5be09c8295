#pragma once

#include <QAbstractButton>

// A small round button of the design overlay's panel with a white glyph.
class WidgetFigmaButton : public QAbstractButton {
public:
    enum class Glyph { arrowUp, arrowDown, minus, plus };

    WidgetFigmaButton(Glyph glyph, QWidget* parent = nullptr);

    Glyph glyph() const { return glyph_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph glyph_;
};
