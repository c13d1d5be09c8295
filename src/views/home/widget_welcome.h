#pragma once

#include "app/libs/zorvan_core/models/text_style.h"
#include "ui/designed/designed_style.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <optional>

// The welcome's text style and colour under the design in force: the brand's display style the
// anonymous identity card sets its invitation in, and the preset's normal text colour for the page
// ground (the one the order's positions are written in).
struct WelcomeStyle {
    TextStyle textStyle;
    QColor textColor;

    static WelcomeStyle current();
};

// The brand's welcome, for a left panel that would otherwise be empty (no guest card, no
// invitation, no recommendations, no promotions): the terminal's greeting logo and text, or,
// when the terminal sends neither, the brand's icon and title from the build configuration. Drawn
// straight on the page ground, the logo above the text, the pair centred. The text wraps and is
// made smaller only when it would not fit; it is never cut. A logo from the network is drawn once
// it has arrived; while it loads its place is kept, and a logo that failed gives its place up (to
// the brand's welcome when the terminal sent no text).
class WidgetWelcome : public QWidget {
public:
    explicit WidgetWelcome(QWidget* parent = nullptr);

    // What the welcome shows now.
    struct Content {
        QString text;    // as shown (upper-cased when the design asks)
        QString logoUrl; // the terminal's logo address; empty for none
        // The brand's icon from the build configuration (an asset), when the terminal sent nothing.
        QString brandIcon;
        bool fromBuildConfig = false;
    };
    static Content currentContent();
    // The brand's icon and title from the build configuration.
    static Content brandContent();

    const Content& content() const { return content_; }
    bool isLogoShown() const { return !logo_.isNull(); }
    bool isLogoLoading() const { return loading_; }

    // Where the logo and the text go for the current size and content.
    struct Layout {
        QRectF logo; // empty without a logo (or once it failed)
        QRectF text;
        QFont font; // the text's font, made smaller when it must be
        int textFlags = 0;
        QSizeF textBox;  // the room the text had
        QSizeF textSize; // what it took
    };
    // Kept until the size, the content, the logo or the design changes: fitting the text tries
    // one size after another.
    const Layout& layout() const;

    // Takes the context and the build configuration; a new logo address starts a load.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void load(const QString& url);
    // Turns to the brand's welcome (a lone logo of the terminal failed).
    void showBrand();

    DesignedStyle<WelcomeStyle> style_;
    Content content_;
    QString loadedFrom_; // the address or asset the logo was last asked of
    QImage logo_;
    bool loading_ = false;
    bool failed_ = false;
    struct LaidOut {
        Layout layout;
        QSize size;
        int revision = 0;
    };
    mutable std::optional<LaidOut> laidOut_;
};
