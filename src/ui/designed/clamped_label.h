#pragma once

#include <QColor>
#include <QLabel>
#include <QStringList>

// A word-wrapped label that paints itself: every line in a box of one set height, and at most a set
// number of lines, the last of them ending in an ellipsis when the text goes on. QLabel can do
// neither; its text, font, alignment and margins are used as they are.
class ClampedLabel : public QLabel {
public:
    explicit ClampedLabel(const QString& text = {}, QWidget* parent = nullptr);

    // 0: as many lines as the text needs.
    void setMaxLines(int maxLines);
    int maxLines() const { return maxLines_; }
    // The line box as a multiple of the font's pixel size; 0: the font's own line spacing.
    void setLineHeight(double factor);
    double lineBoxHeight() const;
    void setTextColor(const QColor& color);
    const QColor& textColor() const { return textColor_; }

    // The lines painted within a text width, after wrapping and the cut.
    QStringList linesFor(int textWidth) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The widest line of the text with no wrapping, capped as QLabel caps its word-wrapped hint.
    int preferredTextWidth() const;
    int horizontalMargins() const;
    int verticalMargins() const;

    int maxLines_ = 0;
    double lineHeight_ = 0;
    QColor textColor_{Qt::black};
};
