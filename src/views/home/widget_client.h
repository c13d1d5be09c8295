#pragma once

#include "ui/designed/designed_style.h"
#include "views/home/identity_card_style.h"

#include <QRectF>
#include <QString>
#include <QWidget>

class WidgetProfileImage;
class WidgetAppDivider;

// The identity card of a known guest: the avatar, a greeting with the first name, the points
// balance where the programme gives points, and below them the terminal's greeting message (or
// the recommendations header). Draws nothing when the order has no client.
class WidgetClient : public QWidget {
public:
    explicit WidgetClient(QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // The card's content now, as shown.
    bool hasClient() const;
    QString nameText() const;
    // The name as drawn: one line in the card's value style, cut with "…" when too long.
    TextStyle nameStyle() const;
    QString shownName() const;
    // The balance's style: made smaller to fit its column, down to the reading floor, so that a
    // number is never cut.
    TextStyle pointsStyle() const;
    bool isPointsShown() const;
    QString pointsText() const;
    // The recommendations header, else the greeting message; empty for none.
    QString lowerText() const;
    bool isRecommendationsHeader() const;

    // Where each part goes for the current size.
    struct Layout {
        QRectF avatar;
        QRectF greeting;
        QRectF name;
        QRectF pointsDivider; // empty without points
        QRectF pointsLabel;
        QRectF points;
        QRectF lowerDivider; // empty without a lower text
        QRectF lower;
    };
    Layout layout() const;

    WidgetProfileImage* profileImage() const { return avatar_; }

    // Brings the avatar and the dividers in line with the context, the design and the size.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Whether the avatar and the dividers stand as the context, the design and the size want them.
    bool isInStep() const;

    DesignedStyle<IdentityCardStyle> style_;
    WidgetProfileImage* avatar_;
    WidgetAppDivider* pointsDivider_;
    WidgetAppDivider* lowerDivider_;
};
