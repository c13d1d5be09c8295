#pragma once

#include "app/libs/zorvan_core/models/text_style.h"
#include "app/models/app_context.h"

#include <QColor>
#include <QWidget>
#include <optional>

class QLabel;
class QSpacerItem;
class WidgetAppIcon;
class WidgetAppProgressIndicator;

// What the payment card says for one order.
struct PaymentCardContent {
    bool paid = false;
    QString title;
    QString message;
    std::optional<std::int64_t> pointsEarned; // the bonus line, when it applies
    QString bonusWord;                        // lower-case plural for the points

    static PaymentCardContent of(const Order& order);
};

// Colours and text styles of the payment card under the design in force; taken on every refresh,
// which follows each change of the order, the design or the display scale.
struct PaymentCardStyle {
    QColor backdropColor; // translucent, over the main layout
    QColor cardColor;
    double cardRadius = 20;
    TextStyle titleStyle;
    TextStyle messageStyle;
    QColor bonusNumberColor;
    QColor checkColor;

    static PaymentCardStyle current();
};

// Card over the whole main layout while the terminal takes payment, and once the order is paid.
class DialogPayment : public QWidget {
public:
    explicit DialogPayment(QWidget* parent = nullptr);

    // Takes the current order and design into the card.
    void refresh();

    const PaymentCardContent& content() const { return content_; }
    QString titleText() const;
    QString messageText() const;
    QString bonusText() const; // rich text of the bonus line; empty without one
    bool isBonusShown() const;
    bool isProgressShown() const;
    bool isCheckShown() const;
    int gapAfterTitle() const;
    int gapAfterMessage() const;
    QRect cardGeometry() const;
    QColor backdropColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCard();

    QWidget* card_;
    QLabel* title_;
    QLabel* message_;
    QLabel* bonus_;
    WidgetAppIcon* check_;
    WidgetAppProgressIndicator* progress_;
    QSpacerItem* gapAfterTitle_;
    QSpacerItem* gapAfterMessage_;
    QSpacerItem* gapAfterIcon_;
    PaymentCardContent content_;
    PaymentCardStyle style_;
    QString fullTitle_;
    QString shownState_; // the state the contents were built for
};
