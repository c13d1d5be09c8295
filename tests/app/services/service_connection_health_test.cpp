/*
 * Checks the connection monitor, which collects counts of Rabbit, subscribe, ping and context
 * events and writes them to the log as one summary per 30-minute window. Time comes from a manual
 * clock, so a test moves it forward and then reads the captured log lines. Calls to the mark
 * methods feed the counters, and some of them also log a line at once. Each window starts with
 * fresh counters, while the times of the last events carry over.
 */
#include "app/services/service_connection_health.h"

#include "common/app_fixture.h"
#include "support/app/service_registry.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
const QDateTime kStart(QDate(2024, 3, 1), QTime(10, 0));

class ServiceConnectionHealthTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        clock = std::make_shared<ToolsClockManual>(kStart);
        // Registered before the monitor is created and initialised, so the 30-minute timer runs on
        // this clock and advance can fire it.
        ServiceRegistry::instance().registerSingleton<ToolsClock>(clock);
        health = std::make_unique<ServiceConnectionHealth>();
        health->init();
    }

    void TearDown() override {
        // The monitor is destroyed first, while everything the base fixture set up is still in
        // place.
        health.reset();
        AppFixture::TearDown();
    }

    QStringList summaries() const {
        QStringList lines;
        // Mark methods write lines of their own, so only the summaries are picked out here for
        // counting.
        for (const QString& line : logLines())
            if (line.contains("Сводка состояния подключения"))
                lines << line;
        return lines;
    }

    std::shared_ptr<ToolsClockManual> clock;
    std::unique_ptr<ServiceConnectionHealth> health;
};

QString iso(const QDateTime& time) {
    return time.toString(Qt::ISODateWithMs);
}
} // namespace

TEST_F(ServiceConnectionHealthTest, SummaryEvery30MinutesCountsTheWindowThenStartsAfresh) {
    EXPECT_TRUE(logged("[ServiceConnectionHealth.init] Мониторинг подключения запущен периодМинут[30]"));

    // Moving one minute on before the first group and another before the second gives them
    // different times, so the summary shows which event set which timestamp.
    clock->advance(1min);
    health->markRabbitConnected();
    health->markRabbitMessageReceived();
    health->markRabbitMessageReceived();
    health->markRabbitIgnored("старое_сообщение");
    health->markRabbitIgnored("неподдерживаемый_метод");
    health->markRabbitIgnored("старое_сообщение");
    health->markContextUpdated(std::nullopt);
    health->markSubscribeSuccess("ручной");
    health->markSubscribeSuccess("таймер");
    health->markSubscribeSuccess("ручной");
    clock->advance(1min);
    health->markRabbitDisconnected();
    health->markRabbitError("boom");
    health->markRabbitDecodeError("bad json");
    health->markSubscribeError("status[2]", "таймер");
    health->markPingSuccess();
    health->markPingError();
    health->markPingError(QString("timeout"));

    // 1 + 1 + 28 minutes less 1 ms stops just short of the window's end, so no summary may exist
    // yet; the next millisecond completes it.
    clock->advance(28min - 1ms);
    EXPECT_TRUE(summaries().isEmpty());
    clock->advance(1ms);

    const QString minute1 = iso(kStart.addSecs(60));
    const QString minute2 = iso(kStart.addSecs(120));
    // Totals follow the calls above: three subscribe successes split into two from "ручной" and
    // one from "таймер", and two ping errors, counted with or without a text. Each map prints as
    // key:count pairs. The connected flag is false because the disconnect came last.
    const QString first =
        "[ServiceConnectionHealth.logWindowSummary] Сводка состояния подключения окноМинут[30] "
        "rabbitПодключенСейчас[false] rabbitПодключения[1] rabbitОтключения[1] rabbitОшибки[1] "
        "rabbitСообщения[2] обновленияКонтекста[1] ошибкиДекодированияRabbit[1] subscribeУспех[3] "
        "subscribeОшибки[1] pingУспех[1] pingОшибки[2] "
        "игнорыПоПричинам[старое_сообщение:2,неподдерживаемый_метод:1] "
        "subscribeУспехПоИсточнику[ручной:2,таймер:1] subscribeОшибкиПоИсточнику[таймер:1] "
        "последнееПодключениеRabbit[" +
        minute1 + "] последнееОтключениеRabbit[" + minute2 + "] последняяОшибкаRabbit[" + minute2 +
        "] последнееОбновлениеКонтекста[" + minute1 + "] последнийУспехSubscribe[" + minute1 +
        "] последняяОшибкаSubscribe[" + minute2 + "]";
    ASSERT_EQ(summaries().size(), 1);
    // Only the end is compared, since the logged line may carry a prefix before the logger's text.
    EXPECT_TRUE(summaries().at(0).endsWith(first)) << summaries().at(0).toStdString();

    // A quiet window: counters and maps start again, the last-event times stay.
    clock->advance(30min);
    ASSERT_EQ(summaries().size(), 2);
    // Empty maps print as "-". The text stops after the first timestamp, so it is searched for
    // inside the line instead of being matched at its end.
    const QString second =
        "Сводка состояния подключения окноМинут[30] rabbitПодключенСейчас[false] rabbitПодключения[0] "
        "rabbitОтключения[0] rabbitОшибки[0] rabbitСообщения[0] обновленияКонтекста[0] "
        "ошибкиДекодированияRabbit[0] subscribeУспех[0] subscribeОшибки[0] pingУспех[0] pingОшибки[0] "
        "игнорыПоПричинам[-] subscribeУспехПоИсточнику[-] subscribeОшибкиПоИсточнику[-] "
        "последнееПодключениеRabbit[" +
        minute1 + "]";
    EXPECT_TRUE(summaries().at(1).contains(second)) << summaries().at(1).toStdString();
}

TEST_F(ServiceConnectionHealthTest, RecordsLogWhatTheyShouldAndNothingElse) {
    // The 250 ms part shows that milliseconds survive into the logged createdAt.
    const QDateTime createdAt(QDate(2024, 3, 1), QTime(9, 59, 58, 250));
    struct Case {
        std::function<void()> record;
        QString expected; // empty: the record writes no line
    };
    // The same method may log or stay silent depending on its argument: a ping error writes a line
    // only when it has a text, and a context update only when it has a creation time. Ignored
    // messages and subscribe successes are merely counted.
    const std::vector<Case> cases = {
        {[&] { health->markRabbitError("ConnectionException(320): CONNECTION_FORCED"); },
         "[E] [ServiceConnectionHealth.markRabbitError] Мониторинг подключения: ошибка Rabbit "
         "[ConnectionException(320): CONNECTION_FORCED]"},
        {[&] { health->markRabbitDecodeError("not json"); },
         "[E] [ServiceConnectionHealth.markRabbitDecodeError] Мониторинг подключения: ошибка декодирования "
         "Rabbit [not json]"},
        {[&] { health->markSubscribeError("status[2] result[x]", "таймер"); },
         "[E] [ServiceConnectionHealth.markSubscribeError] Мониторинг подключения: ошибка subscribe "
         "источник[таймер] ошибка[status[2] result[x]]"},
        {[&] { health->markPingError(QString("HTTP 502")); },
         "[E] [ServiceConnectionHealth.markPingError] Мониторинг подключения: ошибка ping [HTTP 502]"},
        {[&] { health->markContextUpdated(createdAt); },
         "[I] [ServiceConnectionHealth.markContextUpdated] Мониторинг подключения: контекст обновлен "
         "createdAt[2024-03-01T09:59:58.250]"},
        {[&] { health->markPingError(); }, ""},
        {[&] { health->markContextUpdated(std::nullopt); }, ""},
        {[&] { health->markRabbitIgnored("createdAt_из_будущего"); }, ""},
        {[&] { health->markSubscribeSuccess("ping"); }, ""},
    };
    for (const auto& item : cases) {
        const int before = logLines().size();
        item.record();
        // Taking only the lines added since the record ran keeps earlier rows from satisfying a
        // later expectation.
        const QStringList lines = logLines().mid(before);
        if (item.expected.isEmpty()) {
            EXPECT_TRUE(lines.isEmpty()) << lines.join("\n").toStdString();
        } else {
            // Fatal on a mismatch, because the next line reads element 0.
            ASSERT_EQ(lines.size(), 1) << item.expected.toStdString();
            EXPECT_TRUE(lines.at(0).contains(item.expected)) << lines.at(0).toStdString();
        }
    }
}

TEST_F(ServiceConnectionHealthTest, DisposeLogsThePartialWindowAndStopsTheTimer) {
    health->markRabbitConnected();
    // The elapsed 12 min 59 s is reported as 12: whole minutes, rounded down.
    clock->advance(12min + 59s);
    health->onDispose();
    ASSERT_EQ(summaries().size(), 1);
    EXPECT_TRUE(summaries().at(0).contains("окноМинут[12] rabbitПодключенСейчас[true] rabbitПодключения[1]"));
    // Two hours would span four full windows, so an unchanged count shows that the periodic
    // summary has stopped.
    clock->advance(2h);
    EXPECT_EQ(summaries().size(), 1);
}
