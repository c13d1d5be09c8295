/*
 * Sorts a message through a chain of checks in which the first failure decides: addressee, kind of
 * message, paired terminal, then creation time. Settings leave the chain after the addressee
 * check, so only contexts reach the later ones. Nothing is stored here: decide() works on its
 * arguments alone, and even the dropping of a bad last accepted time is only reported in the
 * result for the caller to act on.
 */
#include "app/services/message_acceptance.h"

#include "support/libs/logger/logger_tools.h"

namespace MessageAcceptance {

namespace {
QString orNull(const std::optional<QString>& text) {
    return text ? *text : QStringLiteral("null");
}
} // namespace

QString ignoreKey(Verdict verdict) {
    switch (verdict) {
    case Verdict::ignoreAddressee:
        return QStringLiteral("несовпадение_terminal_или_component");
    case Verdict::ignoreMethod:
        return QStringLiteral("неподдерживаемый_метод");
    case Verdict::ignoreOtherTerminal:
        return QStringLiteral("несовпадение_payload_terminal");
    case Verdict::ignoreFuture:
        return QStringLiteral("createdAt_из_будущего");
    case Verdict::ignoreOld:
        return QStringLiteral("старое_сообщение");
    case Verdict::applyContext:
    case Verdict::applyConfig:
        break;
    }
    return {};
}

Decision decide(const RabbitMessage& message, const Known& known) {
    // A message with neither a task nor a settings update leaves both empty, so it fails the
    // addressee check as long as this display's own terminal or component is set.
    QString messageTerminal;
    QString messageComponent;
    if (const auto* task = message.task()) {
        messageTerminal = task->terminalId;
        messageComponent = task->componentKey;
    } else if (const auto* update = message.configUpdate()) {
        messageTerminal = update->terminalId;
        messageComponent = update->key;
    }
    if (messageTerminal != known.ownTerminal || messageComponent != known.componentKey)
        return {
            Verdict::ignoreAddressee,
            QStringLiteral("Игнор сообщения: не совпали terminalId или componentKey messageTerminalId[%1] "
                           "expectedTerminalId[%2] messageComponentKey[%3] expectedComponentKey[%4]")
                .arg(messageTerminal, known.ownTerminal, messageComponent, known.componentKey),
            {}};
    // Neither pairing nor creation time is looked at for settings, so a display without a paired
    // terminal still takes them.
    if (message.configUpdate())
        return {Verdict::applyConfig, {}, {}};
    if (!message.isGsUpdateContext())
        return {Verdict::ignoreMethod,
                QStringLiteral("Игнор rabbit-сообщения с неподдерживаемым методом method[%1]")
                    .arg(message.method),
                {}};

    // Relies on isGsUpdateContext() being true only for messages that carry a task.
    const CreateTaskData& task = *message.task();
    const AppContext& context = task.payload;
    // A missing id on either side counts as a mismatch, so an unpaired display accepts no context.
    if (!known.payloadTerminal || !context.terminalId || *known.payloadTerminal != *context.terminalId)
        return {Verdict::ignoreOtherTerminal,
                QStringLiteral(
                    "Игнор сообщения от другого терминала. messageTerminalId[%1] contextTerminalId[%2] "
                    "payloadTerminalId[%3]")
                    .arg(messageTerminal, orNull(context.terminalId), orNull(known.payloadTerminal)),
                {}};

    Decision decision;
    const std::optional<QDateTime>& created = task.createdAt;
    const QDateTime horizon = known.now.addSecs(kFutureToleranceSecs);
    std::optional<QDateTime> last = known.lastAccepted;
    // A last time from the future would make present messages look old. With now 12:00 and last
    // 12:10, the horizon is 12:05, so last is dropped; kept, it would put a message of 12:00 ten
    // minutes behind and have it ignored.
    if (last && *last > horizon) {
        decision.forgetLastAccepted =
            QStringLiteral("Сброс некорректного prevCreatedAt из будущего prevCreatedAt[%1] now[%2]")
                .arg(LoggerTools::timeText(last), LoggerTools::timeText(known.now));
        last.reset();
    }
    // Strictly later than the horizon: a message exactly 300 seconds ahead still passes.
    if (created && *created > horizon) {
        decision.verdict = Verdict::ignoreFuture;
        decision.reason =
            QStringLiteral("Игнор сообщения с подозрительным createdAt из будущего newCreatedAt[%1] now[%2]")
                .arg(LoggerTools::timeText(created), LoggerTools::timeText(known.now));
        return decision;
    }
    decision.verdict = Verdict::applyContext;
    // Equal times count as in order. A message 10000 ms older than the last is still applied, with
    // a remark; at 10001 ms it is ignored as old.
    if (last && created && *created < *last) {
        const qint64 deltaMs = created->msecsTo(*last);
        const QString times = QStringLiteral("prevCreatedAt[%1] newCreatedAt[%2] deltaMs[%3]")
                                  .arg(LoggerTools::timeText(last), LoggerTools::timeText(created))
                                  .arg(deltaMs);
        if (deltaMs > kOutOfOrderToleranceMs) {
            decision.verdict = Verdict::ignoreOld;
            decision.reason = QStringLiteral("Игнор старого сообщения. ") + times;
            return decision;
        }
        decision.reason = QStringLiteral("Принимаем слегка несортированное сообщение ") + times;
    } else if (!created) {
        // With no creation time neither the future check nor the order check can apply, so the
        // context is accepted and the reason serves only as a remark.
        decision.reason =
            QStringLiteral("Применяем контекст без createdAt prevCreatedAt[%1] contextTerminalId[%2]")
                .arg(LoggerTools::timeText(last), context.terminalId.value_or(QString()));
    }
    return decision;
}

} // namespace MessageAcceptance
