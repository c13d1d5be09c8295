#include "common/contact_sheet.h"

#include <QPainter>
#include <algorithm>

namespace contact_sheet {

QImage compose(const QString& title, const std::vector<Thumbnail>& thumbnails, int columns) {
    if (thumbnails.empty() || columns < 1)
        return {};
    const int margin = 16, titleHeight = title.isEmpty() ? margin : 48, labelHeight = 34;
    int width = 0, height = 0;
    for (const Thumbnail& thumbnail : thumbnails) {
        width = std::max(width, thumbnail.image.width());
        height = std::max(height, thumbnail.image.height());
    }
    const int count = static_cast<int>(thumbnails.size());
    const int columnCount = std::min(columns, count);
    const int rows = (count + columns - 1) / columns;
    QImage sheet(margin + columnCount * (width + margin),
                 titleHeight + rows * (height + labelHeight + margin), QImage::Format_RGB32);
    sheet.fill(QColor(0x26, 0x28, 0x2c));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(24);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(margin, 0, sheet.width() - 2 * margin, titleHeight),
                     Qt::AlignVCenter | Qt::AlignLeft, title);
    font.setPixelSize(17);
    font.setBold(false);
    painter.setFont(font);
    painter.setPen(QColor(0xe8, 0xe8, 0xe8));
    for (int i = 0; i < count; ++i) {
        const Thumbnail& thumbnail = thumbnails[static_cast<size_t>(i)];
        const int x = margin + (i % columns) * (width + margin);
        const int y = titleHeight + (i / columns) * (height + labelHeight + margin);
        painter.drawImage(x, y, thumbnail.image);
        painter.drawText(QRect(x, y + height, width, labelHeight), Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(thumbnail.label, Qt::ElideRight, width));
    }
    return sheet;
}

} // namespace contact_sheet
