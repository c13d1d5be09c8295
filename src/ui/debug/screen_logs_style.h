#pragma once

#include <QColor>
#include <QFont>
#include <QSize>

// Sizes, fonts and colours of the log viewer for one window size. Distances are written in units
// of a reference screen (1024 x 768, or 768 x 768 for near-square windows), so the tool reads on
// the guest's large monitor as it does on a small one. Resolved once per size change.
struct ScreenLogsStyle {
    double unit = 1; // pixels per unit

    int margin = 10;
    int itemGap = 12;
    int dateGap = 12;
    int dateWidth = 60;
    int toolButton = 40;
    int rowSpacing = 8;
    int chipHeight = 30;
    int chipPadding = 14;
    int chipSpacing = 8;
    int buttonHeight = 30;
    int buttonPadding = 12;
    int detailsPadding = 8;
    int scrollBarWidth = 10;
    // Lines of an item shown until it is opened.
    int collapsedLines = 6;

    QFont text;
    QFont date;
    QFont chip;
    QFont button;
    QFont search;
    double detailsTitleSize = 14;
    double detailsValueSize = 14;

    QColor background = Qt::black;
    QColor textColor = Qt::white;
    QColor oldSessionText = QColor(255, 255, 255, 153);
    QColor outline = QColor(255, 255, 255, 97);
    QColor selectedRow = QColor(255, 255, 255, 18);
    QColor buttonFill = QColor(255, 255, 255, 31);

    static ScreenLogsStyle resolve(QSize windowSize, const QFont& base);
    // Units to whole pixels.
    int px(double units) const { return qRound(units * unit); }
};
