/*
 * Tells the guest that the payment is under way or done, on a card in the middle of a dimmed
 * backdrop. refresh() takes texts from PaymentCardContent::of() and colours from
 * PaymentCardStyle::current(), puts them into the child widgets, and ends in placeCard(), which
 * works out the card's size. It runs on construction, on show, and from paintEvent() when
 * orderViewStateKey() no longer matches shownState_; a mere resize only places the card again. The
 * card's rounded ground is painted by the dialog itself, beneath the children of card_.
 */
#include "views/order/dialog_payment.h"

#include "app/app_translates.h"
#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/extensions/design_switches.h"
#include "app/libs/zorvan_core/tools/text_legibility.h"
#include "app/services/service_app_context.h"
#include "support/app/service_registry.h"
#include "ui/designed/widget_app_icon.h"
#include "ui/designed/widget_app_progress_indicator.h"
#include "views/order/order_view_state.h"
#include "views/widgets/banded_painting.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QSpacerItem>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A QLabel writes plain text in the palette's WindowText colour; a style without a colour falls
// back to black.
void styleLabel(QLabel* label, const TextStyle& style) {
    label->setFont(style.toFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.color.value_or(QColor(Qt::black)));
    label->setPalette(palette);
}

// The text broken to the width, cut with an ellipsis after `maxLines` lines.
QString elideToLines(QString text, const QFont& font, double width, int maxLines) {
    // QTextLayout breaks lines at the line separator, not at a newline. The swap is one character
    // for one, so positions in the text stay valid.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The last line allowed takes all the remaining text, not just what fits, so that
        // elidedText() can see there is more and add the ellipsis. With maxLines 2, the first line
        // is kept as broken and the second holds the rest; a rest that fits stays whole.
        if (lines.size() + 1 == maxLines) {
            QString rest = text.mid(line.textStart());
            // The rest is drawn as one line, so breaks inside it become blanks.
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            lines << QFontMetricsF(font).elidedText(rest.trimmed(), Qt::ElideRight, width);
            break;
        }
        // A line's range can include the separator that ended it, which must not reach the joined
        // text.
        lines << text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

// A zero-width space after every 16 letters of an unbroken run, so that a very long word (a
// guest name typed without blanks) wraps inside the card instead of running past its edges.
QString withBreaks(const QString& text) {
    constexpr int kLongestRun = 16;
    QString result;
    result.reserve(text.size() + text.size() / kLongestRun);
    int run = 0;
    for (const QChar c : text) {
        result.append(c);
        // Blanks and punctuation start the count anew. An unbroken word of 40 letters gets breaks
        // after the 16th and the 32nd.
        run = c.isSpace() || c.isPunct() ? 0 : run + 1;
        if (run == kLongestRun) {
            result.append(QChar(0x200B));
            run = 0;
        }
    }
    return result;
}

} // namespace

PaymentCardStyle PaymentCardStyle::current() {
    PaymentCardStyle style;
    // The alpha values are out of 255: 102 dims the page by 40%, 204 by 80%.
    style.backdropColor = configSwitch([](const DesignConfigBasic&) { return QColor(0, 0, 0, 102); },
                                       [](const DesignConfigClassic& c) {
                                           QColor color = c.colorSuperDark303030;
                                           color.setAlpha(204);
                                           return color;
                                       },
                                       [](const DesignConfigModern&) { return QColor(0, 0, 0, 102); });
    // In the Modern preset the card and its texts swap the same two colours by isLight(): where
    // the card takes one, the texts take the other. A change to one of these switches needs the
    // matching change in the others.
    style.cardColor = configSwitch(
        [](const DesignConfigBasic& c) { return c.colorPlainFFFFFF; },
        [](const DesignConfigClassic& c) { return c.colorBasic080808; },
        [](const DesignConfigModern& c) { return isLight() ? c.colorBasic202020 : c.colorBasicF0F0F0; });
    style.titleStyle = textSwitch(
        [](const DesignConfigBasic& c) {
            TextStyle title = c.styleName40.withColor(c.color101010);
            title.height = 1;
            return title;
        },
        [](const DesignConfigClassic& c) { return c.styleName50.withColor(c.colorBasicD8D8D8); },
        [](const DesignConfigModern& c) {
            TextStyle title = c.styleName42.withColor(isLight() ? c.colorBasicF0F0F0 : c.colorBasic202020);
            title.wght = 800;
            return title;
        });
    style.messageStyle = textSwitch(
        [](const DesignConfigBasic& c) {
            TextStyle message = c.styleMedium20.withColor(c.color101010);
            message.wght = 500;
            message.wdth = 80;
            return message;
        },
        [](const DesignConfigClassic& c) { return c.styleMedium20.withColor(c.colorBasicD8D8D8); },
        [](const DesignConfigModern& c) {
            return c.styleMedium20.withColor(isLight() ? c.colorBasicF0F0F0 : c.colorBasic202020);
        });
    style.bonusNumberColor = configSwitch([](const DesignConfigBasic& c) { return c.colorGeneralFF1E1E; },
                                          [](const DesignConfigClassic& c) { return c.colorGeneralD1B155; },
                                          [](const DesignConfigModern& c) { return c.colorGeneralFF6060; });
    // Each text is mended on the card only where it cannot be read there.
    const auto legible = [&](TextStyle& text, std::string_view key) {
        text.color =
            TextLegibility::on(style.cardColor, text.color.value_or(Qt::black), text.size.value_or(14), key);
    };
    // The title and the message share one key, which in the Modern preset turns with isLight() as
    // their colours do.
    const char* textKey =
        configSwitch([](const DesignConfigBasic&) { return "basic_3"; },
                     [](const DesignConfigClassic&) { return "basic_2"; },
                     [](const DesignConfigModern&) { return isLight() ? "basic_1" : "basic_3"; });
    // Must come after cardColor and both text styles are set, since the check reads the card's
    // colour and each text's colour and size.
    legible(style.titleStyle, textKey);
    legible(style.messageStyle, textKey);
    // Checked at the size the number is drawn in, 24/20 of the message, so 24 for a message of 20.
    // refresh() uses the same ratio, and the two must stay equal.
    style.bonusNumberColor =
        TextLegibility::on(style.cardColor, style.bonusNumberColor,
                           style.messageStyle.size.value_or(ext::f(20)) * 24.0 / 20.0, "general");
    style.checkColor = configSwitch([](const DesignConfigBasic& c) { return c.colorSuccess42AF00; },
                                    [](const DesignConfigClassic& c) { return c.colorSuccess51CF5E; },
                                    [](const DesignConfigModern& c) { return c.colorSuccess027F00; });
    return style;
}

// Turns an order into the card's texts. An unpaid order returns early, so pointsEarned stays empty
// and no bonus line appears, whatever the loyalty data holds.
PaymentCardContent PaymentCardContent::of(const Order& order) {
    PaymentCardContent content;
    content.paid = order.isPayed();
    content.title = toUpperCaseIfDefault(content.paid ? AppTranslates::dialogPaymentSuccessTitle
                                                      : AppTranslates::dialogPaymentTitle);
    if (!content.paid) {
        content.message = toString(AppTranslates::dialogPaymentMessage);
        return content;
    }
    if (order.client && !order.client->name.isEmpty()) {
        content.message = toString(AppTranslates::dialogPaymentSuccessMessageClientName);
        // Only the first mark is replaced, by position, so a percent sign in the name has no
        // effect. A translation without the mark is shown as it stands.
        const qsizetype at = content.message.indexOf(QStringLiteral("%s"));
        if (at >= 0)
            content.message.replace(at, 2, order.client->name);
    } else {
        content.message = toString(AppTranslates::dialogPaymentSuccessMessageAnonym);
    }
    // A client without a name still gets the bonus line, under the anonymous message; fewer than
    // one point gives none.
    if (order.client && order.loyalty.orderPointsEarned >= 1) {
        content.pointsEarned = order.loyalty.orderPointsEarned;
        content.bonusWord = pluralBonus(static_cast<double>(*content.pointsEarned)).toLower();
    }
    return content;
}

DialogPayment::DialogPayment(QWidget* parent)
    : QWidget(parent)
    , card_(new QWidget(this))
    , title_(new QLabel(card_))
    , message_(new QLabel(card_))
    , bonus_(new QLabel(card_))
    , check_(new WidgetAppIcon(QStringLiteral("assets/icons/promo_done.svg"), ext::f(50), std::nullopt, {},
                               card_))
    , progress_(new WidgetAppProgressIndicator(card_))
    , gapAfterTitle_(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed))
    , gapAfterMessage_(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed))
    , gapAfterIcon_(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed)) {
    auto* column = new QVBoxLayout(card_);
    column->setSpacing(0);
    title_->setAlignment(Qt::AlignCenter);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    bonus_->setAlignment(Qt::AlignCenter);
    // The bonus text carries a span for its number, so anything else put into it has to be
    // escaped.
    bonus_->setTextFormat(Qt::RichText);

    auto* messageBlock = new QWidget(card_);
    auto* messageColumn = new QVBoxLayout(messageBlock);
    messageColumn->setContentsMargins(0, 0, 0, 0);
    messageColumn->setSpacing(0);
    // The stretches above and below keep the message and the bonus centred when they are lower
    // than the block's minimum height.
    messageColumn->addStretch();
    messageColumn->addWidget(message_);
    messageColumn->addWidget(bonus_);
    messageColumn->addStretch();
    messageBlock->setMinimumHeight(qRound(ext::h(70)));

    column->addWidget(title_);
    // The layout takes ownership of the three spacers; the members are kept only so that refresh()
    // can change their heights.
    column->addItem(gapAfterTitle_);
    column->addWidget(messageBlock);
    column->addItem(gapAfterMessage_);
    column->addWidget(check_, 0, Qt::AlignHCenter);
    column->addWidget(progress_, 0, Qt::AlignHCenter);
    column->addItem(gapAfterIcon_);

    // Last, because it needs every child and the finished column.
    refresh();
}

void DialogPayment::refresh() {
    // Recorded so that paintEvent() can tell whether the order's state has moved on since the card
    // was filled.
    shownState_ = orderViewStateKey();
    const AppContext* context = di<ServiceAppContext>()->context();
    // Without a context or an order an empty order stands in, so the card always has content.
    content_ = PaymentCardContent::of(context && context->order ? *context->order : Order{});
    const bool bonus = content_.pointsEarned.has_value();
    style_ = PaymentCardStyle::current();

    const TextStyle& title = style_.titleStyle;
    const TextStyle& message = style_.messageStyle;
    styleLabel(title_, title);
    styleLabel(message_, message);
    styleLabel(bonus_, message);
    // Kept apart from the label, which holds only the cut version; placeCard() cuts the full title
    // anew for each width.
    fullTitle_ = content_.title;
    message_->setText(withBreaks(content_.message));
    if (bonus) {
        // The number stands out at 24/20 of the message size.
        const double size = message.size.value_or(ext::f(20)) * 24.0 / 20.0;
        // With 12 points and a message size of 20 the line reads "+12" at 24 pixels, followed by
        // the word at the message's size. The word is escaped because the label reads its text as
        // rich text.
        bonus_->setText(
            QStringLiteral("<span style=\"color:%1; font-size:%2px; line-height:110%;\">+%3</span> %4")
                .arg(style_.bonusNumberColor.name(), QString::number(qRound(size)),
                     QString::number(*content_.pointsEarned), content_.bonusWord.toHtmlEscaped()));
    } else {
        bonus_->clear();
    }
    bonus_->setVisible(bonus);

    // The icon takes its tint when built, so a new tint builds it anew. This may run while the card
    // paints, so the old icon goes later.
    if (check_->effectiveColor() != style_.checkColor) {
        auto* column = static_cast<QVBoxLayout*>(card_->layout());
        // Taken before the removal, so that the new icon lands in the same place, above the
        // progress indicator and the last gap.
        const int checkIndex = column->indexOf(check_);
        column->removeWidget(check_);
        // The old icon stays a child of the card until the event loop deletes it; without hiding,
        // it would still be drawn.
        check_->hide();
        check_->deleteLater();
        check_ = new WidgetAppIcon(QStringLiteral("assets/icons/promo_done.svg"), ext::f(50),
                                   style_.checkColor, {}, card_);
        column->insertWidget(checkIndex, check_, 0, Qt::AlignHCenter);
    }
    // Just one of the two is visible, and the layout gives a hidden widget no room, so they share
    // one place. This also shows an icon built just above.
    check_->setVisible(content_.paid);
    progress_->setVisible(!content_.paid);
    progress_->setGround(style_.cardColor);
    progress_->setFixedHeight(qRound(ext::f(50)));
    progress_->setMinimumWidth(qRound(ext::f(50)));
    // A bonus line widens the gap under the title from 10 to 18 and narrows the one under the
    // message from 40 to 26.
    gapAfterTitle_->changeSize(0, qRound(ext::h(bonus ? 18 : 10)), QSizePolicy::Minimum, QSizePolicy::Fixed);
    gapAfterMessage_->changeSize(0, qRound(ext::h(bonus ? 26 : 40)), QSizePolicy::Minimum,
                                 QSizePolicy::Fixed);
    gapAfterIcon_->changeSize(0, qRound(ext::h(40)), QSizePolicy::Minimum, QSizePolicy::Fixed);
    // A spacer already in a layout takes its new size into account only once the layout is
    // invalidated.
    card_->layout()->invalidate();
    // Needs the texts, fonts and visibility set above, since the card's size is measured from
    // them.
    placeCard();
    update();
}

// Chooses the width first, from the widest text, then cuts the title to it, and only then asks for
// the height, which depends on how the texts wrap at that width.
void DialogPayment::placeCard() {
    const int margin = qRound(ext::f(30));
    card_->layout()->setContentsMargins(margin, margin, margin, margin);
    const QFont titleFont = title_->font();
    // Measured from the full title as one line, with breaks as blanks, not from the label's cut
    // text; otherwise the card could not grow again after a narrow layout.
    const double titleWidth =
        QFontMetricsF(titleFont).horizontalAdvance(QString(fullTitle_).replace('\n', ' '));
    const double messageWidth = QFontMetricsF(message_->font()).horizontalAdvance(message_->text());
    // isVisibleTo() answers as if the card were shown, so the bonus counts even while the dialog
    // is still hidden.
    const double bonusWidth = bonus_->isVisibleTo(card_) ? bonus_->sizeHint().width() : 0;
    const double widest = std::max({titleWidth, messageWidth, bonusWidth}) + 2 * margin + 2;
    // Never below the lower bound, as std::clamp needs. Taking the units as pixels, a dialog 1080
    // wide allows 1000; one 400 wide would leave 320, which is raised to 350.
    const double available = std::max(ext::f(350), width() - 2 * ext::w(40));
    const int cardWidth = qRound(std::clamp(widest, ext::f(350), available));
    // Set before the height is measured, because a title of two lines makes the card taller.
    title_->setText(elideToLines(fullTitle_, titleFont, cardWidth - 2 * margin, 2));
    card_->layout()->activate();
    // The layout gives no positive height when nothing in it depends on the width; the card's size
    // hint serves then.
    const int cardHeight = card_->layout()->totalHeightForWidth(cardWidth) > 0
                               ? card_->layout()->totalHeightForWidth(cardWidth)
                               : card_->sizeHint().height();
    card_->setGeometry((width() - cardWidth) / 2, (height() - cardHeight) / 2, cardWidth, cardHeight);
}

void DialogPayment::showEvent(QShowEvent* event) {
    // The order or the design may have changed while the dialog was hidden; the card is filled
    // before it appears.
    refresh();
    QWidget::showEvent(event);
}

void DialogPayment::resizeEvent(QResizeEvent* event) {
    // The content does not depend on the size, so only the placement is redone.
    placeCard();
    QWidget::resizeEvent(event);
}

QColor DialogPayment::backdropColor() const {
    return style_.backdropColor;
}

void DialogPayment::paintEvent(QPaintEvent* event) {
    // Catches a change of state while the dialog stays open. refresh() records the new key and
    // asks for another paint, where the keys agree, so this does not repeat without end.
    if (orderViewStateKey() != shownState_)
        refresh();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Repainted under every frame of the promotion bar's turn.
    BandedPainting::fill(painter, event->region(), style_.backdropColor);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style_.cardColor);
    // Painted before the children, which Qt draws over their parent, so the ground lies under the
    // texts. Its place comes from the geometry set by placeCard().
    painter.drawRoundedRect(QRectF(card_->geometry()), style_.cardRadius, style_.cardRadius);
}

// The title as shown, possibly broken into two lines and cut with an ellipsis.
QString DialogPayment::titleText() const {
    return title_->text();
}

QString DialogPayment::messageText() const {
    // Takes out the zero-width spaces that withBreaks() put in; text() returns a copy, so the
    // label keeps its own.
    return message_->text().remove(QChar(0x200B));
}

// The label's rich text with its markup, not the plain words; empty without a bonus.
QString DialogPayment::bonusText() const {
    return bonus_->text();
}

bool DialogPayment::isBonusShown() const {
    // Reads the label's own hidden flag, so the answer does not depend on the dialog being on
    // screen; the progress and check queries below work the same way.
    return !bonus_->isHidden();
}

bool DialogPayment::isProgressShown() const {
    return !progress_->isHidden();
}

bool DialogPayment::isCheckShown() const {
    return !check_->isHidden();
}

int DialogPayment::gapAfterTitle() const {
    // The height last set by refresh(), already scaled and rounded to pixels.
    return gapAfterTitle_->sizeHint().height();
}

int DialogPayment::gapAfterMessage() const {
    return gapAfterMessage_->sizeHint().height();
}

QRect DialogPayment::cardGeometry() const {
    return card_->geometry();
}
