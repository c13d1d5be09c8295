/*
 * Keeps a process-wide table from dialog kind to opener, through which open() reaches a dialog
 * without knowing its class.
 */
#include "views/dialogs/home_dialogs.h"

#include "support/libs/logger/log.h"

#include <QHash>

namespace {
// Created on first use, so the table exists whenever install() is called.
QHash<int, HomeDialogs::Opener>& openers() {
    static QHash<int, HomeDialogs::Opener> map;
    return map;
}

QString kindName(HomeDialogs::Kind kind) {
    switch (kind) {
    case HomeDialogs::Kind::connect:
        return QStringLiteral("connect");
    case HomeDialogs::Kind::settingsPin:
        return QStringLiteral("settingsPin");
    case HomeDialogs::Kind::status:
        return QStringLiteral("status");
    case HomeDialogs::Kind::debugScreen:
        return QStringLiteral("debugScreen");
    }
    // Reached only for a value outside the enumeration.
    return {};
}
} // namespace

// A second opener for the same kind replaces the first.
void HomeDialogs::install(Kind kind, Opener opener) {
    openers().insert(static_cast<int>(kind), std::move(opener));
}

// Tells only that an entry exists; an empty function counts as installed here, though open()
// treats it as absent.
bool HomeDialogs::isInstalled(Kind kind) {
    return openers().contains(static_cast<int>(kind));
}

QCoro::Task<DialogResult> HomeDialogs::open(Kind kind, QWidget* context, bool isCancelable) {
    // A copy: the opener may replace itself while its dialog is open.
    const Opener opener = openers().value(static_cast<int>(kind));
    if (!opener) {
        logW(QStringLiteral("Dialog [%1] is not available in this build").arg(kindName(kind)));
        co_return DialogResult::closed;
    }
    co_return co_await opener(context, isCancelable);
}

void HomeDialogs::reset() {
    openers().clear();
}
