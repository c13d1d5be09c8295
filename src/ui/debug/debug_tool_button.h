#pragma once

#include <QAbstractButton>

// A round tool button of the debug viewers (log viewer, debug data) with a white line drawing,
// scaled with its side.
class DebugToolButton : public QAbstractButton {
public:
    enum class Glyph { back, upload };

    DebugToolButton(Glyph glyph, QWidget* parent = nullptr);

    void setSide(int side);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph glyph_;
};
