#pragma once

#include "ui/designed/design_image_view.h"
#include "ui/designed/designed_style.h"

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QWidget>
#include <optional>

class DesignConfig;
class WidgetAppIcon;
class ProfilePlaceholderBox;

// The built-in placeholder's colours under the design in force.
struct ProfileImageStyle {
    QColor placeholderTint;
    QColor placeholderBackground;

    static ProfileImageStyle current();
};

// The guest's picture in a circle: the current client's image from the network when there is one
// and it loads, otherwise the brand's avatar placeholder (by default the built-in profile figure
// in the preset's colours). Re-reads the client and the design on every refresh.
class WidgetProfileImage : public QWidget {
public:
    WidgetProfileImage(QSizeF size, double spacing = 0, QWidget* parent = nullptr);

    void setBoxSize(QSizeF size);
    QSizeF boxSize() const { return size_; }

    // Takes the client's image address and the design in force; a new address starts a load.
    // Repaints only what changed.
    void refresh();
    // Whether the address and the placeholder are those of the client and the design in force.
    bool isInStep() const;

    const QString& imageUrl() const { return url_; }
    bool isImageShown() const { return !image_.isNull(); }
    bool isPlaceholderShown() const;

    // Which placeholder the design asks for: no source means the built-in figure, tinted.
    struct Placeholder {
        std::optional<DesignImageSource> source;
        bool tinted = false;
    };
    static Placeholder placeholderFor(const DesignConfig& design);

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void load(const QString& url);
    void applyPlaceholder();
    void placeChildren();

    DesignedStyle<ProfileImageStyle> style_;
    QSizeF size_;
    double spacing_;
    QString url_;
    QImage image_;
    ProfilePlaceholderBox* placeholder_;
    std::optional<Placeholder> shownPlaceholder_;
    QWidget* placeholderPicture_ = nullptr;
};
