#pragma once

#include "common/text_paint_recorder.h"

#include <QRectF>
#include <QString>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace test {

// One line of text as painted: its runs joined left to right, and the box they share.
struct PaintedLine {
    QString text;
    QRectF box;
    double pixelSize = 0;
};

// The lines painted with their middle inside the area, top to bottom; runs whose boxes share a top
// (to the pixel) form one line.
inline std::vector<PaintedLine> paintedLines(const std::vector<PaintedText>& texts, const QRectF& area) {
    std::map<long, std::vector<const PaintedText*>> rows;
    for (const PaintedText& text : texts)
        if (area.contains(text.box.center()))
            rows[std::lround(text.box.top())].push_back(&text);
    std::vector<PaintedLine> lines;
    for (auto& [top, runs] : rows) {
        std::sort(runs.begin(), runs.end(), [](auto* a, auto* b) { return a->box.left() < b->box.left(); });
        PaintedLine line;
        for (const PaintedText* run : runs) {
            line.text += run->text;
            line.box = line.box.isNull() ? run->box : line.box.united(run->box);
            line.pixelSize = run->pixelSize;
        }
        lines.push_back(line);
    }
    return lines;
}

} // namespace test
