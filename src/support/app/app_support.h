#pragma once

#include <QColor>
#include <QCoroTask>
#include <QString>

// Settings of the support library shared by every application built on it.
class AppSupport {
public:
    static inline QColor color_flushbar_message{0x3C, 0xB6, 0x70};
    static inline QColor color_flushbar_error{0xE7, 0x4C, 0x3C};

    // Opens local storage; every later start step may read it.
    static QCoro::Task<> init();

    // Folder of the preferences and protected stores: GUEST_SCREEN_DATA_DIR when set (operators
    // and tests keep several displays apart with it), else the per-user application data folder.
    static QString dataDir();
};
