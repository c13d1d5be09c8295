#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <optional>

// One barcode as vector graphics in the renderer's own units: the filled bars or modules, and the
// human-readable texts some symbologies print under them.
struct BarcodeDrawing {
    struct Text {
        QPointF position; // baseline point, anchored as `alignment` says
        double size = 0;  // font size in the drawing's units
        Qt::Alignment alignment = Qt::AlignHCenter;
        QString text;
    };

    int symbology = 0; // the renderer's symbology that produced it
    QSizeF size;
    double module = 1; // the narrowest bar or module, in the drawing's units
    QPainterPath shapes;
    QList<Text> texts;
};

// A barcode of some data in a square of a given side: black on a white tile with a quiet zone
// (four modules, ten beside linear bars), so a phone can read it whatever colour the design puts behind it (a
// dark card, a black panel). Outside the tile the view is transparent. The kind picks the
// symbology ("code128", "ean13", "upca", "upce", "ean8", "ean5", "ean2", "code39"; anything else
// is a QR code). The drawing is made once when the view is first shown or its input changes.
class WidgetBarcode : public QWidget {
public:
    WidgetBarcode(QString data, QString kind, double side, QWidget* parent = nullptr);

    // A new input; the drawing is made again only when something changed.
    void setInput(const QString& data, const QString& kind, double side);
    const QString& data() const { return data_; }
    double side() const { return side_; }

    // The drawing in use; none before the first showing or when even a QR code failed.
    const std::optional<BarcodeDrawing>& drawing() const { return drawing_; }

    // The renderer's symbology for a kind.
    static int symbologyFor(const QString& kind);
    // The drawing for the data in the kind's symbology; when the kind cannot take the data (an
    // "ean13" of seven digits, letters in an EAN), logs "Barcode error" and tries a QR code of the
    // same data. None when the QR code fails too.
    static std::optional<BarcodeDrawing> generate(const QString& data, const QString& kind);
    // Quiet zone around the code, in modules: four all round a QR code (and above and below bars),
    // ten beside the bars of a linear code.
    static constexpr int kQuietModules = 4;
    static constexpr int kLinearQuietModules = 10;
    // Paints the white tile and the code in black on it, fitted and centred in the square; modules
    // are snapped to whole pixels when they are at least one pixel wide.
    static void paint(QPainter& painter, const BarcodeDrawing& drawing, const QRectF& square);
    // Where paint() puts the tile in the square.
    static QRectF tileRect(const BarcodeDrawing& drawing, const QRectF& square);

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ensureDrawing();

    QString data_;
    QString kind_;
    double side_;
    bool stale_ = true;
    std::optional<BarcodeDrawing> drawing_;
};
