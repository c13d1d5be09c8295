/*
 * Makes a view and a detached coroutine throw, then looks for the error text in the log that the
 * fixture collects. Nothing here catches the exceptions, so reaching the checks already shows that
 * the process survived.
 */
#include "common/support_fixture.h"
#include "support/tools/tools_async.h"

#include <QCoroTimer>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <stdexcept>

namespace {
class ThrowingView : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { throw std::runtime_error("view could not paint"); }
    void mousePressEvent(QMouseEvent*) override { throw std::runtime_error("view could not click"); }
};

QCoro::Task<> failLater() {
    // The one-millisecond wait suspends the coroutine, so it throws from the event loop after its
    // caller has returned.
    QTimer timer;
    timer.start(1);
    co_await timer;
    throw std::runtime_error("coroutine gave up");
}

class ErrorHooksTest : public SupportFixture {};
} // namespace

TEST_F(ErrorHooksTest, ErrorsEscapingViewsAreLoggedAndTheDisplayGoesOn) {
    ThrowingView view;
    view.resize(100, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // repaint() paints at once, so the throw happens inside this call.
    view.repaint();
    QTest::mouseClick(&view, Qt::LeftButton);
    EXPECT_TRUE(logged("Unhandled error: view could not paint"));
    EXPECT_TRUE(logged("Unhandled error: view could not click"));
    EXPECT_TRUE(view.isVisible());
}

TEST_F(ErrorHooksTest, ErrorsEscapingDetachedCoroutinesAreLogged) {
    fireAndForget(failLater());
    EXPECT_TRUE(QTest::qWaitFor([this] { return logged("Unhandled error: coroutine gave up"); }, 2000));
}
