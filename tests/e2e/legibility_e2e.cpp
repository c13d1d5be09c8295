// What the guest is asked to scan, read back from the running display's own window with a real
// decoder (zbarimg), as a phone would.
#include "e2e/e2e_fixture.h"

#include <QTemporaryDir>

using namespace e2e;

TEST_F(GuestScreenE2E, InvitationQrCodeOnScreenReadsBackWithAScanner) {
    if (!hasProgram("zbarimg"))
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    startPaired();
    ASSERT_FALSE(HasFatalFailure());
    const Json context = exampleContext("large_order");
    const QString data =
        QString::fromStdString(context["order"]["loyalty"]["anonymousQrData"].get<std::string>());
    ASSERT_FALSE(data.isEmpty());
    publishContext(context);
    ASSERT_TRUE(waitForLog(QStringLiteral("orderNumber[1050]")));
    const QImage shown = settledScreenshot("anonymous-guest");

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("screen.png"));
    ASSERT_TRUE(shown.save(file));
    const ToolRun scan =
        runTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), file});
    EXPECT_TRUE(scan.ok) << scan.err.toStdString();
    EXPECT_EQ(scan.out.trimmed(), data);
}
