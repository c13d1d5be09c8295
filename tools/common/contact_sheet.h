#pragma once

#include <QImage>
#include <QString>
#include <vector>

// One picture of many screens at a glance: a title, then each screen as a labelled thumbnail, in
// order, `columns` to a row. Thumbnails are expected at one width; the tallest sets the row height.
namespace contact_sheet {

struct Thumbnail {
    QString label;
    QImage image;
};

QImage compose(const QString& title, const std::vector<Thumbnail>& thumbnails, int columns);

} // namespace contact_sheet
