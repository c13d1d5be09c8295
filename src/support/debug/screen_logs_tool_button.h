#pragma once

#include <QAbstractButton>

// A round tool button of the log viewer with a white line drawing, scaled with the viewer.
class ScreenLogsToolButton : public QAbstractButton {
public:
    enum class Glyph { back, upload };

    ScreenLogsToolButton(Glyph glyph, QWidget* parent = nullptr);

    void setSide(int side);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph glyph_;
};
