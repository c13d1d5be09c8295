#include "e2e/e2e_staff.h"

#include <QRandomGenerator>
#include <vector>

using namespace e2e;

namespace {
const QString debugOpened = QStringLiteral("открыт экран отладки");
const QString resetDone = QStringLiteral("Сбросить: токен и данные подключения удалены");
// The pairing payload's "Вызван" line once the staff confirmed the restaurant.
const QString payloadStored = QStringLiteral("Вызван {\"seconds_left\"");

// Where a double tap reaches the order panel, clear of its title bar.
const QPoint orderPanelTap{1450, 600};
// The middle column of any dialog panel centred on the screen, where its main button lies.
constexpr int dialogMiddle = 960;
const QRect dialogBand{0, 250, 1920, 800};
const QRect dialogArea{600, 250, 720, 580};

// The settings button's icon, drawn black on the title bar while the service buttons show.
const QRect settingsIcon{1822, 26, 60, 60};
bool serviceButtonsShown(const QImage& image) {
    return screen::colourShare(image, settingsIcon, Qt::black) > 0.05;
}

// A dialog's light panel in the middle of the screen, its barrier darkening the corner.
const QRect dialogPanel{900, 362, 120, 20};
const QRect corner{0, 0, 12, 12};
bool isDialog(const QImage& image) {
    return !screen::isDebugScreen(image) &&
           screen::brightness(image, dialogPanel) > screen::brightness(image, corner) + 30;
}

// The code field's underline: the first thin line across the middle of the dialog's light panel
// (the title and message above it are text, the darkened screen around the panel no line).
std::optional<int> fieldUnderline(const QImage& image) {
    const auto light = [&](int y) { return QColor(image.pixel(dialogMiddle, y)).value() > 230; };
    for (int y = dialogBand.top() + 3; y <= dialogBand.bottom() - 3; ++y) {
        if (!light(y - 3) || !light(y + 3))
            continue;
        int grey = 0;
        for (int x = dialogMiddle - 200; x < dialogMiddle + 200; ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.hsvSaturation() < 40 && colour.value() > 40 && colour.value() < 200)
                ++grey;
        }
        if (grey > 380)
            return y;
    }
    return std::nullopt;
}

// The lowest run of reddish columns within the band, merged where less than 12 pixels apart: the
// text of the last red button on the debug screen's page.
std::optional<QRect> lastRedText(const QImage& image, const QRect& band) {
    std::vector<QRect> found;
    for (int x = band.left(); x <= band.right(); ++x) {
        int top = -1;
        int bottom = -1;
        for (int y = band.top(); y <= band.bottom(); ++y)
            if (screen::isReddish(image.pixel(x, y))) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        if (top < 0)
            continue;
        if (!found.empty() && x - found.back().right() <= 12)
            found.back() = found.back().united(QRect(x, top, 1, bottom - top + 1));
        else
            found.emplace_back(x, top, 1, bottom - top + 1);
    }
    if (found.empty())
        return std::nullopt;
    return found.back();
}
} // namespace

void StaffE2E::SetUp() {
    GuestScreenE2E::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    if (!hasProgram("rabbitmqctl") || !broker::controlAnswers())
        GTEST_SKIP() << "rabbitmqctl cannot reach the broker (run as root, as scripts/test.sh does)";
    proxy = std::make_unique<BrokerProxy>();
    ASSERT_NE(proxy->port(), 0) << "the proxy does not listen";
    fake.control("PUT", "/_fake/rabbit-config",
                 {{"user", "guest"},
                  {"password", "guest"},
                  {"vhost", "/"},
                  {"host", "127.0.0.1"},
                  {"port", QString::number(proxy->port()).toStdString()}});
}

void StaffE2E::TearDown() {
    GuestScreenE2E::TearDown();
    proxy.reset();
}

void StaffE2E::delayNextConnect() {
    fake.control("POST", "/_fake/rules",
                 {{"method", "PUT"},
                  {"path", "/connect$"},
                  {"pass_through", true},
                  {"delay_ms", 45000},
                  {"times", 1}});
}

qint64 StaffE2E::linesWith(const QString& text) {
    return spooling_ ? spooledCount(text) : logCount(text);
}

void StaffE2E::spoolLines(const QStringList& counted) {
    spoolLog(QStringList(counted) << debugOpened << resetDone << payloadStored);
    spooling_ = true;
}

bool StaffE2E::revealServiceButtons() {
    click(orderPanelTap, 2);
    const QImage shown = screenshotWhen("service-buttons", serviceButtonsShown);
    if (!serviceButtonsShown(shown))
        ADD_FAILURE() << "a double tap on the order panel showed no service buttons";
    return serviceButtonsShown(shown);
}

bool StaffE2E::openDebugScreen() {
    if (!revealServiceButtons())
        return false;
    const qint64 before = linesWith(debugOpened);
    click(debugButton());
    if (!waitFor([&] { return linesWith(debugOpened) > before; })) {
        ADD_FAILURE() << "the debug button did not open the debug screen";
        return false;
    }
    // It slides in: its ground covers the margin once it stands.
    return screen::isDebugScreen(screenshotWhen("debug-screen", screen::isDebugScreen));
}

bool StaffE2E::pressReset() {
    scroll({300, 540}, 40);
    QImage previous;
    const QImage end = screenshotWhen("debug-screen-end", [&](const QImage& image) {
        const bool still =
            !previous.isNull() && screen::changedShare(previous, image, screen::debugColumn) == 0;
        previous = image;
        return still;
    });
    const auto reset = lastRedText(end, {screen::debugColumn.left(), 700, 300, 380});
    if (!reset) {
        ADD_FAILURE() << "no red button at the end of the debug screen";
        return false;
    }
    const qint64 before = linesWith(resetDone);
    click(reset->center());
    if (!waitFor([&] { return linesWith(resetDone) > before; })) {
        ADD_FAILURE() << "\"Сбросить\" did not forget the pairing";
        return false;
    }
    return true;
}

QImage StaffE2E::dialogWhen(const QString& state, const std::function<bool(const QImage&)>& condition) {
    // Dialogs fade in over each other: a picture counts once the panel stands still.
    QImage previous;
    return screenshotWhen(state, [&](const QImage& image) {
        const bool still = !previous.isNull() && screen::changedShare(previous, image, dialogArea) < 0.001 &&
                           condition(image);
        previous = image;
        return still;
    });
}

bool StaffE2E::awaitConnectDialog(const QString& state) {
    if (!isDialog(dialogWhen(state, isDialog))) {
        ADD_FAILURE() << "no connect dialog on the screen";
        return false;
    }
    return true;
}

bool StaffE2E::unpairOnDebugScreen() {
    return openDebugScreen() && pressReset() && awaitConnectDialog(QStringLiteral("connect-dialog"));
}

QString StaffE2E::offerPairingCode() {
    const QString code = QString::number(QRandomGenerator::global()->bounded(100000, 1000000));
    fake.control("PUT", QStringLiteral("/_fake/payloads/") + code,
                 {{"seconds_left", 300}, {"payload", pairingPayload()}});
    return code;
}

bool StaffE2E::pairByCode(const QString& code) {
    const QImage empty = screenshot(QStringLiteral("code-empty"));
    // The staff tap the field just above its underline; "Принять" below it lights up once the
    // field holds text.
    const auto underline = fieldUnderline(empty);
    if (!underline) {
        ADD_FAILURE() << "no code field in the connect dialog";
        return false;
    }
    click({dialogMiddle, *underline - 25});
    type(code);
    const QImage typed = dialogWhen("code-typed", [](const QImage& image) {
        return screen::saturatedBand(image, dialogMiddle, dialogBand).has_value();
    });
    const auto accept = screen::saturatedBand(typed, dialogMiddle, dialogBand);
    if (!accept) {
        ADD_FAILURE() << "\"Принять\" did not light up after the code was typed";
        return false;
    }
    click(*accept);
    // The confirmation that names the restaurant comes over the code dialog; its main button lies
    // above where "Принять" was, its outlined "Отмена" below that.
    const QRect aboveAccept{0, dialogBand.top(), 1920, accept->y() - 40 - dialogBand.top()};
    const QImage confirmation = dialogWhen("pairing-confirmation", [&](const QImage& image) {
        return screen::changedShare(typed, image, dialogArea) > 0.05 &&
               screen::saturatedBand(image, dialogMiddle, aboveAccept).has_value();
    });
    const auto yes = screen::saturatedBand(confirmation, dialogMiddle, aboveAccept);
    if (!yes || screen::changedShare(typed, confirmation, dialogArea) <= 0.05) {
        ADD_FAILURE() << "no confirmation of the pairing";
        return false;
    }
    const qint64 before = linesWith(payloadStored);
    click(*yes);
    if (!waitFor([&] { return linesWith(payloadStored) > before; })) {
        ADD_FAILURE() << "\"Да, подключить\" did not store the pairing payload";
        return false;
    }
    return true;
}

void StaffE2E::tapBesideDialog() {
    click({10, 10});
}
