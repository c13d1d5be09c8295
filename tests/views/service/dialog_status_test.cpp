/*
 * Checks the dialog that shows the current pairing, and the confirmation that follows when the
 * terminal is to be unpaired, against the fixture's fake backend. openStatus() starts the dialog
 * as a running task whose answer lands in `statusResult`; askToUnpair() presses its main button
 * and expects the confirmation on top. The answer stays there until it is reset, so tests that
 * open the dialog again and read the answer clear it after each round. The last test draws the
 * status dialog and the connect dialog in several presets and sizes.
 */
#include "app/libs/zorvan_core/services/service_zorvan_design.h"
#include "app/services/service_auth.h"
#include "service_dialogs_fixture.h"
#include "support/tools/asset_bundle.h"
#include "support/tools/tools_storage.h"
#include "ui/designed/widget_app_button.h"
#include "ui/designed/widget_app_field.h"
#include "views/service/dialog_status.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

class DialogStatusTest : public ServiceDialogsFixture {
protected:
    // Paired, registered and receiving contexts.
    void attach() {
        pair();
        signIn();
        test::await(terminals->sendConnect({.isShowDefaultErrors = false}));
        makeOperational();
    }
    void openStatus() {
        start(opened(DialogStatus::open(window.get()), statusResult));
        ASSERT_EQ(topName(), "status");
    }
    // Presses "unpair" and waits for the confirmation.
    void askToUnpair() {
        ASSERT_TRUE(topAlert());
        topAlert()->pressMainButton();
        ASSERT_TRUE(statusResult->has_value()) << "the status dialog closes first";
        ASSERT_EQ(topName(), "alert");
    }
    // The outer optional tells whether the dialog has answered, the variant what it answered. It
    // is shared with the waiting coroutine, which writes it when the dialog ends.
    std::shared_ptr<std::optional<QVariant>> statusResult = std::make_shared<std::optional<QVariant>>();
};

TEST_F(DialogStatusTest, ShowsTheHeldPairing) {
    struct Case {
        bool paired;
        QString message;
    };
    // The message is a template with the number and the restaurant's name filled in; without a
    // pairing both stay blank and the fixed words remain. U+2028 is a line separator within the
    // text.
    const Case cases[] = {
        {true, QStringLiteral("Терминал №t1\u2028в ресторане Ресторан")},
        {false, QStringLiteral("Терминал №\u2028в ресторане")}, // not reachable by the staff; empty texts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paired);
        if (c.paired)
            pair();
        else
            di<ServicePayloads>()->clear();
        openStatus();
        WidgetAlert* alert = topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(labels(alert), (QStringList{"ВЫ ПОДКЛЮЧЕНЫ\nК\u00A0ТЕРМИНАЛУ", c.message}));
        EXPECT_EQ(alert->mainButton()->text(), "ОТВЯЗАТЬ ТЕРМИНАЛ");
        EXPECT_TRUE(topDialog()->isCancelable());
        tapBeside(topDialog());
        ASSERT_TRUE(statusResult->has_value());
        statusResult->reset();
    }
}

TEST_F(DialogStatusTest, UnpairingForgetsThePairingAndAsksForANewCode) {
    attach();
    ASSERT_TRUE(terminals->isOperational());
    openStatus();
    askToUnpair();
    EXPECT_TRUE(labels(topAlert()).contains("Вы хотите отключить терминал в ресторане Ресторан"));
    EXPECT_EQ(topAlert()->mainButton()->text(), "ДА, ОТКЛЮЧИТЬ");
    // Taken before the confirmation, so the comparison at the end shows that unpairing leads to no
    // new token.
    const qsizetype tokens = backend.issuedTokens().size();

    topAlert()->pressMainButton();
    // Nothing settles in between, so the pairing, its stored copy, the connect data and the
    // context must all be gone when the press returns.
    EXPECT_FALSE(di<ServicePayloads>()->data());
    EXPECT_FALSE(di<ToolsStorage>()->getStringNullable(QString::fromLatin1(ServicePayloads::keyPayload)));
    EXPECT_FALSE(terminals->connectData());
    EXPECT_FALSE(di<ServiceAppContext>()->context());
    EXPECT_TRUE(di<ServiceAuth>()->isContainsToken()) << "the token stays";
    // The connect dialog is the only route left and cannot be dismissed, unlike the status dialog.
    EXPECT_EQ(navigator->routeNames(), QStringList{"connect"});
    EXPECT_FALSE(topDialog()->isCancelable());
    EXPECT_EQ(backend.issuedTokens().size(), tokens);
}

TEST_F(DialogStatusTest, DecliningTheDisconnectChangesNothing) {
    attach();
    // Both rounds share one pairing: the second can pass only if the first left everything in
    // place.
    for (const bool tapBesideIt : {false, true}) {
        SCOPED_TRACE(tapBesideIt);
        openStatus();
        askToUnpair();
        if (tapBesideIt)
            tapBeside(topDialog()); // answers true, which is no confirmation
        else
            topAlert()->pressSecondaryButton();
        EXPECT_TRUE(di<ServicePayloads>()->data());
        EXPECT_TRUE(terminals->connectData());
        EXPECT_TRUE(di<ServiceAppContext>()->context());
        EXPECT_TRUE(navigator->routeNames().isEmpty());
        // Without this, askToUnpair() would find the old answer in the second round and pass its
        // check even with the status dialog still open.
        statusResult->reset();
    }
}

// Both dialogs in every preset at a wide and a square size; kept in GUEST_SCREEN_RENDER_DIR when
// set, for a person to look at.
TEST_F(DialogStatusTest, DrawsInEveryPresetAndSize) {
    AssetBundle::setRootDir(QStringLiteral(GUEST_SCREEN_SOURCE_DIR));
    const QString saveDir = qEnvironmentVariable("GUEST_SCREEN_RENDER_DIR");
    pair();
    for (const QSize size : {QSize(1920, 1080), QSize(1080, 1080)}) {
        resize(size);
        for (const char* preset : {"basic", "classic", "modern"}) {
            SCOPED_TRACE(preset);
            di<ServiceZorvanDesign>()->setDesignConfigType(QString::fromLatin1(preset));
            const auto grab = [&](const QString& name) {
                topDialog()->panel()->setGraphicsEffect(nullptr); // skip the fade-in
                const QImage image = window->grab().toImage();
                EXPECT_EQ(image.size(), size);
                // The centre must differ in colour from a pixel near the corner, which lies
                // outside the panel.
                EXPECT_NE(image.pixel(size.width() / 2, size.height() / 2), image.pixel(2, 2))
                    << "no panel in the middle";
                if (!saveDir.isEmpty())
                    image.save(QDir(saveDir).filePath(QStringLiteral("%1_%2_%3x%4.png")
                                                          .arg(name, preset)
                                                          .arg(size.width())
                                                          .arg(size.height())));
            };
            DialogConnect* dialog = openConnect(false);
            ASSERT_TRUE(dialog);
            QTest::keyClicks(dialog->field()->input(), "12345");
            if (!saveDir.isEmpty())
                QTest::qWait(400); // lets the button's colour change finish for the picture
            grab(QStringLiteral("dialog_connect"));
            // Started and not awaited, as the answer comes from the backend while events run;
            // waitUntil() then watches for the error state.
            start(dialog->button()->press()); // an unknown code: the field shows its error
            ASSERT_TRUE(waitUntil([&] { return dialog->state().isInvalidCode; }));
            if (!saveDir.isEmpty())
                QTest::qWait(500); // lets the error text fade in for the picture
            grab(QStringLiteral("dialog_connect_error"));
            // openStatus() expects its own dialog on top, so the connect dialog is removed first.
            navigator->clearBackStack();
            openStatus();
            grab(QStringLiteral("dialog_status"));
            navigator->clearBackStack();
            settle();
        }
    }
    AssetBundle::setRootDir({});
}
