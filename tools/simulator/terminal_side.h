#pragma once

#include "fake_backend/fake_backend.h"
#include "simulator/broker_link.h"

#include <QObject>
#include <QStringList>

namespace simulator {

// Everything a guest display meets on the terminal's side, on one machine: the identity, terminals
// and payloads services (the fake backend on 127.0.0.1), the display's queue on the broker, made
// when the display registers (as the terminals service does), the answer to its subscribe task (the
// current context), and the pictures the contexts show.
class TerminalSide : public QObject {
    Q_OBJECT
public:
    struct Options {
        quint16 port = 0;      // 0: any free one
        QString posTerminalId; // the POS terminal the display pairs with
        QString pairingCode;   // what staff type into the connect dialog
        QString settingsPin;   // guards the display's service dialogs
        QString logIntakeUser; // the display's account at the log intake (the fake answers any)
        QString logIntakePassword;
        QString picturesDir;    // served under /pictures/
        QString queuesFile;     // when set, every queue declared is added to it, one a line
        QString brokerPassword; // handed to the display with the broker's address, as connect does
    };

    TerminalSide(BrokerLink& broker, Options options, QObject* parent = nullptr);

    // Listens on 127.0.0.1; false (with the reason) when it cannot.
    bool start(QString* error);
    QString baseUrl() const { return backend_.baseUrl(); }
    QString picturesBase() const { return baseUrl() + QStringLiteral("/pictures"); }
    int pictureCount() const { return pictureCount_; }

    // The pairing payload the terminal's plug-in hands the display on its command line.
    nlohmann::ordered_json pairingPayload() const;
    // The display's settings file: every service on this simulator, a fresh service-account
    // password. Written with the payload (pairing_payload.json) and the code (pairing_code.txt).
    bool writeDisplayFiles(const QString& dir, QString* error) const;

    // The context a subscribe task is answered with.
    void setContext(const nlohmann::ordered_json& context);

    // Displays (their own terminal identifiers) that registered, in order.
    const QStringList& displays() const { return displays_; }
    // Displays whose subscribe task came: they consume their queue.
    const QStringList& subscribed() const { return subscribed_; }

Q_SIGNALS:
    void displaySubscribed(const QString& displayTerminalId);

private:
    void onRequest();
    void servePictures();

    BrokerLink& broker_;
    Options options_;
    FakeBackend backend_;
    QString servicePassword_;
    QStringList displays_;
    QStringList subscribed_;
    int pictureCount_ = 0;
};

} // namespace simulator
