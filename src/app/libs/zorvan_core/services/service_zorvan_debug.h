#pragma once

#include "app/libs/zorvan_core/services/service_zorvan_design.h"

#include <QColor>
#include <QCoroTask>
#include <QString>
#include <memory>

// Whether the debug overlay shows its icon, and in which colours, for the design in force.
struct DebugOverlayStyle {
    bool isEnabled = false;
    QColor iconBackground;
    QColor iconColor;
};

// The debug switches of the display, kept in local storage: debug mode, the standard design, the
// log file, slowed requests and the configuration server last loaded. It applies them to the
// logging pipeline, the request log's slow-request hook and the build configuration.
class ServiceZorvanDebug : public std::enable_shared_from_this<ServiceZorvanDebug> {
public:
    static inline const QString keyDebugEnabled = QStringLiteral("ServiceZorvanDebug.keyDebugEnabled");
    static inline const QString keyUseDefaultConfig = ServiceZorvanDesign::keyUseDefaultConfig;
    static inline const QString keyCachedLogsInFile = QStringLiteral("ServiceDebug.keyCachedLogsInFile");
    static inline const QString keySlowRequests = QStringLiteral("ServiceDebug.keySlowRequests");
    static inline const QString keySlowRequestsUrl = QStringLiteral("ServiceDebug.keySlowRequestsUrl");
    static inline const QString keySlowRequestsMs = QStringLiteral("ServiceDebug.keySlowRequestsMs");
    static inline const QString keyDebugUrl = QStringLiteral("ServiceZorvanAdapter.keyDebugUrl");
    // A credential: the storage keeps it in the protected store.
    static inline const QString keyDebugSecret = QStringLiteral("ServiceZorvanAdapter.keyDebugSecret");

    // Debug mode answers false while start-up holds this lock; start-up releases it at its end.
    bool startupLock() const { return startupLock_; }
    void setStartupLock(bool locked) { startupLock_ = locked; }

    bool isDebugEnabled() const;
    void setDebugEnabled(bool enabled);

    bool isUseDefaultConfig() const;
    void setUseDefaultConfig(bool value);
    // The screen's switch: stores the value, rebuilds the design and tells the views.
    void changeUseDefaultConfig(bool value);

    bool isSavedLogsInFile() const;
    // Stores the opposite of the switch and turns the log file on or off to match.
    QCoro::Task<> switchSavedLogsInFile();
    // After the frame in progress, turns the log file on or off as the stored switch says (several
    // calls before then make one).
    void followLogFileSwitch();

    bool isSlowRequests() const;
    QString getSlowRequestsUrl() const;
    QString getSlowRequestsMs() const;
    void setSlowRequests(bool value);
    void setSlowRequestsUrl(const QString& value);
    void setSlowRequestsMs(const QString& value);
    // Hands the stored values to the request log, or switches slowing off when they do not add up
    // to an address part and a delay above 0.
    void updateSlowRequests();

    DebugOverlayStyle overlayStyle() const;

    // The configuration server's address and key last loaded successfully, to prefill the screen.
    QString getDebugUrl() const;
    QString getDebugSecret() const;
    // Fetches the build configuration from the server and puts it in force; on success the address
    // and key become the development path's settings and are stored. A failure leaves the document,
    // the settings and the stored values as they were, and reaches the caller.
    QCoro::Task<> loadBuildConfig(QString address, QString secret);
    // Back to the packaged build configuration: the installation's address and key, the stored
    // ones forgotten, and the packaged document read again (not awaited).
    void useBuiltInConfig();
    // Whether the packaged build configuration can be read, so that there is one to return to.
    static bool hasBuiltInConfig();

private:
    bool startupLock_ = true;
    bool logFileSyncPending_ = false;
};
