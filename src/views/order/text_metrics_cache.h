#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <vector>

// Text widths and wrapped name layouts of the order list, kept across rebuilds. An order changes a
// position or two at a time, so most of its texts are shaped once instead of on every change.
class TextMetricsCache {
public:
    double width(const QFont& font, const QString& text);
    double lineHeight(const QFont& font);
    // The text broken into lines no wider than `width` (long words break anywhere).
    std::shared_ptr<QTextLayout> wrapped(const QFont& font, const QString& text, double width);
    void clear() { fonts_.clear(); }

private:
    struct PerFont {
        explicit PerFont(const QFont& f)
            : font(f)
            , metrics(f) {}
        QFont font;
        QFontMetricsF metrics;
        QHash<QString, double> widths;
        QHash<QString, std::shared_ptr<QTextLayout>> layouts;
    };
    PerFont& forFont(const QFont& font);

    std::vector<std::unique_ptr<PerFont>> fonts_;
};
