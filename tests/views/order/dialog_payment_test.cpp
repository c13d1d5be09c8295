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
    void setOrder(std::optional<Order> order, bool paymentScreen = true) {
        AppContext context;
        if (paymentScreen)
            context.currentIikoScreen = QStringLiteral("OrderPayScreen");
        context.order = std::move(order);
        di<ServiceAppContext>()->setContext(context);
    }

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
    DialogPayment dialog;
    dialog.resize(1920, 1080);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setOrder(c.order);
        dialog.grab(); // the home screen only repaints the card
        const bool paid = c.order && c.order->isPayed();
        EXPECT_EQ(dialog.titleText(), c.title);
        EXPECT_EQ(dialog.messageText(), c.message);
        EXPECT_EQ(dialog.isCheckShown(), paid);
        EXPECT_EQ(dialog.isProgressShown(), !paid);
        EXPECT_EQ(dialog.isBonusShown(), c.bonus.has_value());
        EXPECT_EQ(dialog.gapAfterTitle(), qRound(ext::h(c.bonus ? 18 : 10)));
        EXPECT_EQ(dialog.gapAfterMessage(), qRound(ext::h(c.bonus ? 26 : 40)));
        if (c.bonus) {
            EXPECT_TRUE(dialog.bonusText().contains(QStringLiteral(">+%1</span>").arg(*c.bonus)));
            EXPECT_TRUE(dialog.bonusText().endsWith(QStringLiteral(" ") + pluralBonus(*c.bonus).toLower()));
        }
    }
}

// Every preset draws its backdrop and card colours at both screen shapes.
TEST_F(DialogPaymentTest, DrawsInEveryPreset) {
    struct Row {
        const char* preset;
        QColor card;
    };
    const Row rows[] = {
        {"basic", QColor(0xFF, 0xFF, 0xFF)},
        {"classic", QColor(0x08, 0x08, 0x08)},
        {"modern", QColor(0x20, 0x20, 0x20)}, // the light theme puts the dark card up
    };
    setOrder(order("Closed", QStringLiteral("Anna"), 120));
    for (const QSize size : {QSize(1920, 1080), QSize(1080, 1080)}) {
        DialogPayment dialog;
        dialog.resize(size);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.preset) + " " + std::to_string(size.width()));
            di<ServiceZorvanDesign>()->setDesignConfigType(QString::fromLatin1(row.preset));
            const QImage image = dialog.grab().toImage();
            const QRect card = dialog.cardGeometry();
            ASSERT_TRUE(QRect(QPoint(), size).contains(card));
            // The translucent backdrop over the window colour, and the card's own colour inside it.
            const QColor backdrop = dialog.backdropColor();
            const QColor window = dialog.palette().window().color();
            const double a = backdrop.alphaF();
            const QColor outside = image.pixelColor(5, 5);
            EXPECT_NEAR(outside.red(), a * backdrop.red() + (1 - a) * window.red(), 2);
            EXPECT_NEAR(outside.blue(), a * backdrop.blue() + (1 - a) * window.blue(), 2);
            const QColor inside = image.pixelColor(card.left() + 25, card.top() + 5);
            EXPECT_NEAR(inside.red(), row.card.red(), 2);
            EXPECT_NEAR(inside.green(), row.card.green(), 2);
        }
    }
}

} // namespace
