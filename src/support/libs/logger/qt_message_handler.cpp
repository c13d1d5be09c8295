#include "support/libs/logger/qt_message_handler.h"

#include "support/app/service_registry.h"
#include "support/libs/logger/logger.h"
#include "support/libs/logger/logger_tools.h"
#include "support/libs/logger/process_console.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

namespace {
LogLevel levelOf(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return LogLevel::debug;
    case QtInfoMsg:
        return LogLevel::info;
    case QtWarningMsg:
        return LogLevel::warning;
    case QtCriticalMsg:
    case QtFatalMsg:
        return LogLevel::error;
    }
    return LogLevel::error;
}

void deliver(QtMsgType type, const QString& category, const QString& message) {
    // An output that makes Qt complain while it writes must not feed itself.
    static bool delivering = false;
    const QString text = category.isEmpty() || category == QLatin1String("default")
                             ? message
                             : category + QStringLiteral(": ") + message;
    if (delivering) {
        ProcessConsole::print(QStringLiteral("Qt ") + text);
        return;
    }
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<Logger>())
        return;
    delivering = true;
    try {
        registry.get<Logger>()->log(levelOf(type),
                                    LoggerTools::modifyLogMessage(QStringLiteral("Qt ") + text));
    } catch (...) {
        // Logging never fails its caller.
    }
    delivering = false;
}

void handleQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QString category = context.category ? QString::fromUtf8(context.category) : QString();
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // The pipeline belongs to the UI thread; messages of worker threads are handed over to it.
        if (type == QtFatalMsg) {
            // The process aborts before a queued delivery could run.
            std::fprintf(stderr, "Qt %s\n", message.toUtf8().constData());
            return;
        }
        QMetaObject::invokeMethod(
            app, [type, category, message] { deliver(type, category, message); }, Qt::QueuedConnection);
        return;
    }
    deliver(type, category, message);
}
} // namespace

QtMessageHandler installQtMessageHandler() {
    return qInstallMessageHandler(handleQtMessage);
}
