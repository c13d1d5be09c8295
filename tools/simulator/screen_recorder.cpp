#include "simulator/screen_recorder.h"

#include "common/contact_sheet.h"

#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <chrono>
#include <cstdio>
#include <utility>

namespace simulator {

namespace {
using namespace std::chrono_literals;

constexpr int thumbnailWidth = 480;
constexpr int columns = 4;
constexpr auto settleBound = 12s;

QImage grabScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

// Share of the pixels in the area that differ noticeably between the two grabs.
double changedShare(const QImage& a, const QImage& b, const QRect& area) {
    if (a.size() != b.size() || a.isNull() || area.isEmpty())
        return 1.0;
    qint64 changed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const int distance = qAbs(qRed(rowA[x]) - qRed(rowB[x])) +
                                 qAbs(qGreen(rowA[x]) - qGreen(rowB[x])) +
                                 qAbs(qBlue(rowA[x]) - qBlue(rowB[x]));
            if (distance > 48)
                ++changed;
        }
    }
    return double(changed) / (qint64(area.width()) * area.height());
}

// The order panel (the right 484 of 1024 units: list, counters) must stand still; elsewhere the
// payment card's indicator may turn.
bool alike(const QImage& a, const QImage& b) {
    const QRect whole = a.rect();
    const QRect panel(whole.width() * (1024 - 484) / 1024, 0, whole.width() * 484 / 1024, whole.height());
    return changedShare(a, b, panel) < 0.0005 && changedShare(a, b, whole) < 0.002;
}

// "add borscht (sour cream)" → "add-borscht-sour-cream".
QString fileSafe(const QString& label) {
    QString slug;
    for (const QChar c : label.toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            slug += c;
        else if (!slug.isEmpty() && !slug.endsWith(QLatin1Char('-')))
            slug += QLatin1Char('-');
    }
    while (slug.endsWith(QLatin1Char('-')))
        slug.chop(1);
    return slug.left(48);
}
} // namespace

ScreenRecorder::ScreenRecorder(QString dir)
    : dir_(std::move(dir)) {
    QDir().mkpath(dir_);
}

QCoro::Task<> ScreenRecorder::capture(int index, QString label) {
    // The message needs a moment to cross the broker and be painted.
    QCoro::Task<> arrival = QCoro::sleepFor(400ms);
    co_await arrival;
    QElapsedTimer elapsed;
    elapsed.start();
    // Settled: the screen stood still over three grabs in a row (about a second). A shorter calm
    // can be the pause before the amount due starts counting to its new value.
    QImage image = grabScreen();
    int calm = 0;
    while (!image.isNull() && calm < 3 &&
           elapsed.elapsed() < std::chrono::milliseconds(settleBound).count()) {
        QCoro::Task<> pause = QCoro::sleepFor(300ms);
        co_await pause;
        const QImage previous = std::exchange(image, grabScreen());
        calm = alike(previous, image) ? calm + 1 : 0;
    }
    if (image.isNull()) {
        std::fprintf(stderr, "cannot grab the screen\n");
        co_return;
    }
    const QString name =
        QStringLiteral("%1-%2.png").arg(index + 1, 2, 10, QLatin1Char('0')).arg(fileSafe(label));
    image.save(QDir(dir_).filePath(name));
    shots_.push_back({QStringLiteral("%1. %2").arg(index + 1).arg(label),
                      image.scaledToWidth(thumbnailWidth, Qt::SmoothTransformation)});
}

QString ScreenRecorder::writeContactSheet(const QString& title) const {
    std::vector<contact_sheet::Thumbnail> thumbnails;
    for (const Shot& shot : shots_)
        thumbnails.push_back({shot.label, shot.thumbnail});
    const QImage sheet = contact_sheet::compose(title, thumbnails, columns);
    const QString path = QDir(dir_).filePath(QStringLiteral("contact_sheet.png"));
    return !sheet.isNull() && sheet.save(path) ? path : QString();
}

} // namespace simulator
