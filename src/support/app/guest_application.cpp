/*
 * Reports an exception thrown while an event is delivered, with the event's type and the
 * receiver's class, and answers that the event was not handled.
 */
#include "support/app/guest_application.h"

#include "support/app/error_hooks.h"

#include <QEvent>
#include <QMetaEnum>
#include <cstdio>

GuestApplication::GuestApplication(int& argc, char** argv)
    : QApplication(argc, argv) {}

bool GuestApplication::notify(QObject* receiver, QEvent* event) {
    try {
        // Qt does not support exceptions passing through its event loop, so they have to stop
        // here.
        return QApplication::notify(receiver, event);
    } catch (...) {
        const QString where = QStringLiteral("while delivering event %1 to %2")
                                  .arg(QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type()))
                                  .arg(receiver ? receiver->metaObject()->className() : "nothing");
        ErrorHooks::reportUnhandled(std::current_exception(), where);
        return false;
    }
}
