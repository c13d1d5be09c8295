#pragma once

#include "e2e/broker_proxy.h"
#include "e2e/e2e_fixture.h"

#include <functional>
#include <memory>

// A paired display whose broker link runs through a loopback proxy of the test (the fake's connect
// answer names the proxy's port), and the staff's hands on its screen: they unpair it on the debug
// screen ("Сбросить") and pair it again by a code in the connect dialog. Every step waits for what
// the staff would see before the next one; a step that does not come off fails the test and says
// which.
class StaffE2E : public GuestScreenE2E {
protected:
    void SetUp() override;
    void TearDown() override;

    // Double tap on the order panel: the service buttons appear in its title bar for 5 s.
    bool revealServiceButtons();
    // The service buttons, then the debug button: the debug screen slides in.
    bool openDebugScreen();
    // On the open debug screen: scrolls to its end and presses the red "Сбросить", which forgets
    // the token and the pairing.
    bool pressReset();
    // The connect dialog over the home screen, saved as <state>.png; false when it does not come.
    bool awaitConnectDialog(const QString& state);
    // The whole unpairing from the home screen: debug screen, "Сбросить", the connect dialog.
    bool unpairOnDebugScreen();

    // The next connect call is answered only well after the display's 30 s HTTP time-out.
    void delayNextConnect();

    // A new pairing code for which the fake's payloads service answers this display's pairing
    // payload, as the POS plug-in registers one when the staff ask it for a code.
    QString offerPairingCode();
    // In the open connect dialog: types the code, presses "Принять" and, in the confirmation that
    // names the restaurant, "Да, подключить". True once the pairing payload is stored; the connect
    // call and the broker start follow.
    bool pairByCode(const QString& code);
    // The status dialog that follows a pairing is dismissed by a tap beside its panel; nothing
    // happens when no dialog is shown.
    void tapBesideDialog();

    // Log lines with the text so far. A test that spools the log (spoolLines) counts every line;
    // otherwise only the lines kept in memory.
    qint64 linesWith(const QString& text);
    // spoolLog, counting the texts the staff steps wait for as well.
    void spoolLines(const QStringList& counted);

    std::unique_ptr<BrokerProxy> proxy;

private:
    // The first screenshot, saved as <state>.png, in which the dialog panel stands still and the
    // condition holds.
    QImage dialogWhen(const QString& state, const std::function<bool(const QImage&)>& condition);

    bool spooling_ = false;
};
