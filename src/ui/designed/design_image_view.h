#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <optional>

// Where a design image comes from: a packaged asset, or (on the development path) the
// configuration server's host.
struct DesignImageSource {
    bool isNetwork = false;
    bool isSvg = false;
    QString location; // asset key or absolute address

    // The design address resolved: absent -> nothing; the development path with a host -> the
    // network; otherwise "assets/images/" + its last part.
    static std::optional<DesignImageSource> fromAddress(const std::optional<QString>& address);
    static DesignImageSource asset(const QString& key);
};

// Draws one design image, either covering its box or fitted to its width at the bottom centre.
// Network images arrive later and redraw the view.
class DesignImageView : public QWidget {
public:
    enum class Fit { cover, bottomWidth };

    DesignImageView(DesignImageSource source, Fit fit, QWidget* parent = nullptr);

    const DesignImageSource& source() const { return source_; }
    bool hasPicture() const { return bytes_.has_value(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load();

    DesignImageSource source_;
    Fit fit_;
    std::optional<QByteArray> bytes_;
};
