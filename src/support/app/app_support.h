#pragma once

#include <QColor>
#include <QCoroTask>
#include <QString>

// Settings of the support library shared by every application built on it.
class AppSupport {
public:
    static inline const QColor defaultColorFlushbarMessage{0x3C, 0xB6, 0x70};
    static inline const QColor defaultColorFlushbarError{0xE7, 0x4C, 0x3C};
    // The toasts' colours for messages and errors; the start-up sets its own message colour.
    static inline QColor color_flushbar_message = defaultColorFlushbarMessage;
    static inline QColor color_flushbar_error = defaultColorFlushbarError;

    // Opens local storage; every later start step may read it.
    static QCoro::Task<> init();

    // Folder of the preferences and protected stores: GUEST_SCREEN_DATA_DIR when set (operators
    // and tests keep several displays apart with it), else the per-user application data folder.
    static QString dataDir();
};
