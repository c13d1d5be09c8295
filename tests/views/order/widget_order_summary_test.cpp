/*
 * Checks the lines of the order summary and the counter that animates its amount due. Orders built
 * by orderOf go to the summary with a rounding rule, and the texts are compared with tables of
 * expected strings. The later tests repaint between changes, because a count starts from an amount
 * already painted, and then move the animation's clock by hand instead of waiting. The last one
 * feeds the whole panel through ServiceAppContext and refresh().
 */
#include "views/order/widget_order_summary.h"

#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/services/service_app_context.h"
#include "common/app_fixture.h"
#include "support/app/service_registry.h"
#include "views/order/widget_order.h"
#include "views/widgets/widget_animated_counter.h"

namespace {

// The text must be a valid decimal, as the parsed value is taken without a check.
Decimal dec(const char* text) {
    return *Decimal::parse(text);
}

// One position of the given cost, so the order sum is that cost.
Order orderOf(const char* sum, const char* discount, double pointsSpent) {
    Order order;
    OrderItem item;
    item.primary.name = QStringLiteral("Борщ");
    item.primary.quantity = dec("1");
    item.primary.price = dec(sum);
    item.primary.cost = dec(sum);
    order.orderItems.append(item);
    // Discount and points belong to the order, not to its item, so the order sum stays at the full
    // cost and only the amount due goes down.
    order.discountAmount = dec(discount);
    order.loyalty.orderPointsSpent = pointsSpent;
    return order;
}

// Lets the tables write a non-breaking space as a visible underscore: "1_000 ₽" becomes 1, U+00A0,
// 000 ₽.
QString nbsp(QString text) {
    return text.replace(QLatin1Char('_'), QChar(0x00A0));
}

class WidgetOrderSummaryTest : public AppFixture {};

TEST_F(WidgetOrderSummaryTest, LinesForOrders) {
    struct Case {
        const char* name;
        Order order;
        RoundingRule rule;
        QString orderSum, discount, points, amountDue;
        bool discountHighlighted, pointsHighlighted;
    };
    // The three rules share one sum: 1000 - 100 - 50.5 = 849.50, which gives 849 down, 850 up and
    // 849.50 with none. For 0.126 points the line shows 0.12, yet 0.13 is subtracted, hence 99.87.
    const Case cases[] = {
        {"empty order", Order{}, RoundingRule::down, "0 ₽", "0 ₽", "0", "0 ₽", false, false},
        {"rule down", orderOf("1000.00", "100", 50.5), RoundingRule::down, nbsp("1_000 ₽"), "—100 ₽",
         "50.50", "849 ₽", true, true},
        {"rule up", orderOf("1000.00", "100", 50.5), RoundingRule::up, nbsp("1_000 ₽"), "—100 ₽",
         "50.50", "850 ₽", true, true},
        {"rule none keeps kopecks", orderOf("1000.00", "100", 50.5), RoundingRule::none, nbsp("1_000 ₽"),
         "—100 ₽", "50.50", "849.50 ₽", true, true},
        {"rule none, whole amount", orderOf("1234", "0", 0), RoundingRule::none, nbsp("1_234 ₽"), "0 ₽",
         "0", "1.234 ₽", false, false},
        {"discount with kopecks", orderOf("500", "0.5", 0), RoundingRule::none, "500 ₽", "—0.50 ₽", "0",
         "499.50 ₽", true, false},
        // The points line truncates like every double price; the subtraction takes the kopeck-rounded value.
        {"points count as kopecks", orderOf("100", "0", 0.126), RoundingRule::none, "100 ₽", "0 ₽",
         "0.12", "99.87 ₽", false, true},
        {"twelve digits", orderOf("123456789012", "12000", 0), RoundingRule::down,
         nbsp("123_456_789_012 ₽"), "—12 000 ₽", "0", "123.456.777.012 ₽", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new widget for each case shows its amount at once; a reused one could still be
        // counting from the previous amount.
        WidgetOrderSummary summary;
        summary.setOrder(c.order, c.rule);
        EXPECT_EQ(summary.orderSumText(), c.orderSum);
        EXPECT_EQ(summary.discountText(), c.discount);
        EXPECT_EQ(summary.pointsText(), c.points);
        EXPECT_EQ(summary.amountDueText(), c.amountDue);
        // The colours differ only when exactly one of the two lines is highlighted. Both or
        // neither look the same here, so the flags themselves are checked next.
        EXPECT_EQ(summary.discountColor() != summary.pointsColor(),
                  c.discountHighlighted != c.pointsHighlighted);
        EXPECT_EQ(OrderSummaryLines::of(c.order, c.rule).discountHighlighted, c.discountHighlighted);
        EXPECT_EQ(OrderSummaryLines::of(c.order, c.rule).pointsHighlighted, c.pointsHighlighted);
    }
}

TEST_F(WidgetOrderSummaryTest, AmountDueGroupsThousandsWithABlankBesideKopecks) {
    struct Case {
        const char* sum;
        RoundingRule rule;
        QString amountDue;
    };
    // A dot groups the thousands of a whole amount, but gives way to a blank when kopecks follow,
    // since the dot then marks the decimals. What counts is the rounded amount: 1550.90 rounded
    // down is whole and reads 1.550.
    const Case cases[] = {
        {"1550.90", RoundingRule::none, "1 550.90 ₽"},
        {"1234567.05", RoundingRule::none, "1 234 567.05 ₽"},
        {"1550.90", RoundingRule::down, "1.550 ₽"},
        {"1550.00", RoundingRule::none, "1.550 ₽"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sum);
        WidgetOrderSummary summary;
        summary.setOrder(orderOf(c.sum, "0", 0), c.rule);
        EXPECT_EQ(summary.amountDueText(), c.amountDue);
    }
}

TEST_F(WidgetOrderSummaryTest, AmountDueCountsOnlyWhenItChanges) {
    WidgetOrderSummary summary;
    summary.show();
    summary.setOrder(orderOf("1000", "0", 0), RoundingRule::down);
    // Shown at once the first time.
    EXPECT_EQ(summary.amountDueText(), QStringLiteral("1.000 ₽"));
    EXPECT_NE(summary.amountDueCounter()->animation().state(), QAbstractAnimation::Running);
    summary.grab(); // counting starts from an amount the guest has seen

    summary.setOrder(orderOf("1500", "0", 0), RoundingRule::down);
    auto& count = summary.amountDueCounter()->animation();
    ASSERT_EQ(count.state(), QAbstractAnimation::Running);
    // Puts the count partway by hand, so that a restart would show as a changed time.
    count.setCurrentTime(800);

    // Another order change with the same amount due (discount moved into points) keeps counting.
    summary.setOrder(orderOf("1600", "50", 50), RoundingRule::down);
    // 1600 - 50 - 50 is 1500 again, so the running count must neither restart nor jump.
    EXPECT_EQ(count.currentTime(), 800);
    count.setCurrentTime(2000);
    EXPECT_EQ(summary.amountDueText(), QStringLiteral("1.500 ₽"));
}

TEST_F(WidgetOrderSummaryTest, OrderPanelFollowsTheContext) {
    WidgetOrder panel;
    panel.resize(800, 1000);
    panel.show();
    // Paints the empty order first, which gives the counter a seen amount of 0 to start from.
    panel.grab();
    AppContext context;
    context.roundingRule = RoundingRule::up;
    context.order = orderOf("99.10", "0", 0);
    di<ServiceAppContext>()->setContext(context);
    panel.refresh(); // as the home screen does on every context change
    // The panel started on the empty order, so the amount due counts up to the new one.
    EXPECT_EQ(panel.summary()->amountDueCounter()->value(), 100);
    panel.summary()->amountDueCounter()->animation().setCurrentTime(2000);
    EXPECT_EQ(panel.summary()->amountDueText(), QStringLiteral("100 ₽"));
    // The summary has to lie in the lower half of the panel without running past its bottom edge.
    EXPECT_LE(panel.summary()->geometry().bottom(), panel.height());
    EXPECT_GT(panel.summary()->geometry().top(), panel.height() / 2);

    // With the context cleared, the panel must fall back to the empty order's zero instead of
    // keeping the last sum.
    di<ServiceAppContext>()->clear();
    panel.refresh();
    EXPECT_EQ(panel.summary()->orderSumText(), QStringLiteral("0 ₽"));
}

} // namespace
