#pragma once

#include "ui/designed/designed_style.h"
#include "views/widgets/endless_pager.h"

#include <QCache>
#include <QColor>
#include <QPixmap>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <functional>

class WidgetAppScaffold;
class DebugOverlay;
class WidgetSliderIndicator;
class IdlePageView;

// The slide show's ground under the design in force: what shows while a picture loads.
struct WidgetIdleStyle {
    QColor backgroundColor;

    static WidgetIdleStyle current();
};

// The idle slide show: while no order is open the whole display shows the terminal's greeting
// images, one per page of an endless page view (page p shows slide p modulo the count), moving on
// by itself every few seconds and following the guest's swipes, with the slide indicator at the
// bottom. The slides are read from the current context each time they are needed; an image that
// cannot be loaded is recorded as failed and leaves the show.
class WidgetIdle : public QWidget {
public:
    explicit WidgetIdle(QWidget* parent = nullptr);
    ~WidgetIdle() override;

    // How often the show moves on by itself, how long that move takes, and how long a released
    // swipe takes to settle on its page.
    static inline int advanceMs = 6000;
    static inline int animationMs = 500;
    static inline int settleMs = 300;

    // Called, after the frame in progress, when no slide is left to show (every image failed), so
    // that the home screen can put its main layout in place at once.
    void setOnSlidesGone(std::function<void()> callback) { onSlidesGone_ = std::move(callback); }

    // The slides now: the context's greeting images without the failed ones.
    QStringList slides() const;
    int slideCount() const { return static_cast<int>(slides().size()); }
    // Page position of the page view (a real number while it moves).
    double page() const { return pager_.page(); }
    int currentIndex() const { return currentIndex_; }
    // Slide index for a page position: the position truncated, plus one when what is left is more
    // than a half (2.5 gives 2, 2.51 gives 3), modulo the count.
    static int indexForPage(double page, int count) { return EndlessPager::indexForPage(page, count); }

    // Moves the page view at once, as a scroll would.
    void jumpToPage(double page) { pager_.jumpToPage(page); }
    // Moves it over `durationMs` along `curve`.
    void animateToPage(double page, int durationMs, const QEasingCurve& curve) {
        pager_.animateToPage(page, durationMs, curve);
    }
    // One tick of the auto-advance: on to the next page (back to the same slide's lower page first
    // once the pages have run past the count).
    void advance() { pager_.advance(); }

    WidgetAppScaffold* scaffold() const { return scaffold_; }
    // Covers the whole slide show; its payload is empty.
    DebugOverlay* debugOverlay() const { return debugOverlay_; }
    QWidget* pageView() const;
    WidgetSliderIndicator* indicator() const { return indicator_; }
    QTimer& autoAdvanceTimer() { return pager_.timer(); }
    QVariantAnimation& pageAnimation() { return pager_.animation(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class IdlePageView;

    // Follows the pager: index, indicator and frame.
    void pageMoved();
    // Brings indicator, colours and index in line with the slides and design in force.
    void sync();
    void requestImage(const QString& url);
    void onImageLoaded(const QString& url, const QImage& image);
    void onImageFailed(const QString& url, const QString& error);
    QPixmap pageImage(const QString& url) const;
    void paintPages(QPainter& painter);
    void pagesResized();

    DesignedStyle<WidgetIdleStyle> style_;
    WidgetAppScaffold* scaffold_;
    DebugOverlay* debugOverlay_;
    IdlePageView* pages_;
    WidgetSliderIndicator* indicator_;
    EndlessPager pager_;
    std::function<void()> onSlidesGone_;
    bool goneAnnounced_ = false;
    // The slide list last handed to the loader to fetch ahead.
    QStringList preloaded_;

    int currentIndex_ = 0;

    // Images being loaded for pages; cover-fitted pictures of the last pages at the current size.
    QSet<QString> loading_;
    mutable QCache<QString, QPixmap> fitted_;
};
