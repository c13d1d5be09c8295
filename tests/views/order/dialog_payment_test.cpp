/*
 * Checks what the payment card says and how it is painted. The tests never hand the dialog an
 * order: they publish one through ServiceAppContext and then paint the dialog, so the painting has
 * to come before the checks. One test walks a single dialog through waiting and paid orders and
 * compares texts, marks and gaps. The other keeps one paid order, switches the design through
 * ServiceZorvanDesign and compares pixels with computed colours.
 */
#include "views/order/dialog_payment.h"

#include "app/app_translates.h"
#include "app/libs/extensions/extensions.h"
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/services/service_app_context.h"
#include "common/app_fixture.h"
#include "support/app/service_registry.h"

#include <QImage>

namespace {

class DialogPaymentTest : public AppFixture {
protected:
    // Builds a new context on every call and replaces the published one, so no order or client is
    // left over from the case before.
    void setOrder(std::optional<Order> order, bool paymentScreen = true) {
        AppContext context;
        if (paymentScreen)
            context.currentIikoScreen = QStringLiteral("OrderPayScreen");
        context.order = std::move(order);
        di<ServiceAppContext>()->setContext(context);
    }

    // No client name means an order without a client, while an empty QString makes a client whose
    // name is empty. The two must stay apart: with a client the card can show a bonus, without one
    // it does not, though both get the anonymous message.
    static Order order(const char* status, std::optional<QString> clientName, std::int64_t pointsEarned) {
        Order result;
        result.status = QString::fromLatin1(status);
        if (clientName) {
            result.client = Client{};
            result.client->name = *clientName;
        }
        result.loyalty.orderPointsEarned = pointsEarned;
        return result;
    }
};

TEST_F(DialogPaymentTest, WaitingAndPaidForms) {
    // The translated message carries a "%s" for the name. Exactly those two characters are
    // replaced, so the text must contain the mark.
    const QString named = toString(AppTranslates::dialogPaymentSuccessMessageClientName);
    QString withAnna = named;
    withAnna.replace(named.indexOf(QStringLiteral("%s")), 2, QStringLiteral("Anna"));
    struct Case {
        const char* name;
        std::optional<Order> order;
        QString title;
        QString message;
        std::optional<std::int64_t> bonus;
    };
    // The bonus is expected only for a paid order that has a client and more than zero points: 120
    // points give none while the order is "New", and none without a client.
    const Case cases[] = {
        {"no order yet", std::nullopt, toUpperCaseIfDefault(AppTranslates::dialogPaymentTitle),
         toString(AppTranslates::dialogPaymentMessage), std::nullopt},
        {"waiting, points ignored", order("New", QStringLiteral("Anna"), 120),
         toUpperCaseIfDefault(AppTranslates::dialogPaymentTitle),
         toString(AppTranslates::dialogPaymentMessage), std::nullopt},
        {"paid, anonymous", order("Closed", std::nullopt, 120),
         toUpperCaseIfDefault(AppTranslates::dialogPaymentSuccessTitle),
         toString(AppTranslates::dialogPaymentSuccessMessageAnonym), std::nullopt},
        {"paid, Anna with points", order("Closed", QStringLiteral("Anna"), 120),
         toUpperCaseIfDefault(AppTranslates::dialogPaymentSuccessTitle), withAnna, 120},
        {"paid, client without a name", order("Closed", QString(), 3),
         toUpperCaseIfDefault(AppTranslates::dialogPaymentSuccessTitle),
         toString(AppTranslates::dialogPaymentSuccessMessageAnonym), 3},
        {"paid, client without points", order("Closed", QStringLiteral("Anna"), 0),
         toUpperCaseIfDefault(AppTranslates::dialogPaymentSuccessTitle), withAnna, std::nullopt},
    };
    // One dialog serves all the cases, so each also checks that the form before it is cleared
    // away, such as the bonus of 3 points before the client with none.
    DialogPayment dialog;
    dialog.resize(1920, 1080);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setOrder(c.order);
        dialog.grab(); // the home screen only repaints the card
        // A missing order counts as waiting, just like an unpaid one.
        const bool paid = c.order && c.order->isPayed();
        EXPECT_EQ(dialog.titleText(), c.title);
        EXPECT_EQ(dialog.messageText(), c.message);
        EXPECT_EQ(dialog.isCheckShown(), paid);
        EXPECT_EQ(dialog.isProgressShown(), !paid);
        EXPECT_EQ(dialog.isBonusShown(), c.bonus.has_value());
        // The bonus line changes the spacing around the message: 18 and 26 with it, 10 and 40
        // without, each put through ext::h and rounded to whole pixels.
        EXPECT_EQ(dialog.gapAfterTitle(), qRound(ext::h(c.bonus ? 18 : 10)));
        EXPECT_EQ(dialog.gapAfterMessage(), qRound(ext::h(c.bonus ? 26 : 40)));
        if (c.bonus) {
            EXPECT_TRUE(dialog.bonusText().contains(QStringLiteral(">+%1</span>").arg(*c.bonus)));
            EXPECT_TRUE(dialog.bonusText().endsWith(QStringLiteral(" ") + pluralBonus(*c.bonus).toLower()));
        }
    }
}

// Every preset and theme draws its backdrop and card colours at both screen shapes: black at 102 of
// 255 in basic and modern, the superdark colour at 204 in classic, and a card without an outline.
TEST_F(DialogPaymentTest, DrawsInEveryPresetAndTheme) {
    struct Row {
        const char* preset;
        const char* theme;
        QColor backdrop;
        QColor card;
    };
    const Row rows[] = {
        {"basic", "light", QColor(0, 0, 0, 102), QColor(0xFE, 0xFE, 0xFE)},
        {"basic", "dark", QColor(0, 0, 0, 102), QColor(0x00, 0x00, 0x00)},
        {"classic", "dark", QColor(0x30, 0x30, 0x30, 204), QColor(0x08, 0x08, 0x08)},
        {"classic", "light", QColor(0xD8, 0xD8, 0xD8, 204), QColor(0xF8, 0xF8, 0xF8)},
        {"modern", "light", QColor(0, 0, 0, 102), QColor(0x20, 0x20, 0x20)},
        {"modern", "dark", QColor(0, 0, 0, 102), QColor(0x20, 0x20, 0x20)},
    };
    // Set once, since only the design changes below; the order stays published for both sizes and
    // all rows.
    setOrder(order("Closed", QStringLiteral("Anna"), 120));
    for (const QSize size : {QSize(1920, 1080), QSize(1080, 1080)}) {
        // The dialog outlives the design changes of the inner loop, so it must take up each new
        // preset and theme at its next painting.
        DialogPayment dialog;
        dialog.resize(size);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.preset) + " " + row.theme + " " + std::to_string(size.width()));
            di<ServiceZorvanDesign>()->setDesignConfigType(QString::fromLatin1(row.preset));
            di<ServiceZorvanDesign>()->setDesignConfigColor(QString::fromLatin1(row.theme));
            // On a white window, so that the backdrop's own colour and strength show.
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::white);
            // DrawChildren alone leaves out the window background, which Qt would otherwise paint
            // over the white.
            dialog.render(&image, {}, {}, QWidget::DrawChildren);
            const QRect card = dialog.cardGeometry();
            // Stops the test here if the card leaves the picture, because the pixels read below
            // are placed by its edges.
            ASSERT_TRUE(QRect(QPoint(), size).contains(card));
            // Plain alpha blending over white: black at 102 gives a = 0.4 and 0.6 * 255 = 153, and
            // 0x30 at 204 gives 0.8 * 48 + 0.2 * 255, about 89. The tolerance of 2 absorbs
            // rounding.
            const double a = row.backdrop.alphaF();
            const QColor outside = image.pixelColor(5, 5);
            EXPECT_NEAR(outside.red(), a * row.backdrop.red() + (1 - a) * 255, 2);
            EXPECT_NEAR(outside.green(), a * row.backdrop.green() + (1 - a) * 255, 2);
            EXPECT_NEAR(outside.blue(), a * row.backdrop.blue() + (1 - a) * 255, 2);
            // The card's colour up to its very edge: no outline.
            for (const QPoint at :
                 {QPoint(card.left() + 25, card.top() + 5), QPoint(card.left(), card.center().y()),
                  QPoint(card.center().x(), card.top()), QPoint(card.right(), card.center().y())}) {
                // Three of the points lie on the outermost pixels at the middle of the left, top
                // and right edges, where an outline would show first.
                const QColor inside = image.pixelColor(at);
                EXPECT_NEAR(inside.red(), row.card.red(), 2) << at.x() << "," << at.y();
                EXPECT_NEAR(inside.green(), row.card.green(), 2) << at.x() << "," << at.y();
            }
        }
    }
}

} // namespace
