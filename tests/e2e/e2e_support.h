#pragma once

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

// Tools of the end-to-end suite: child processes, bounded waiting, the fake backend's control API,
// the broker's command-line tools and screenshots. The suite sees the display only from outside.
namespace e2e {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

// Runs the event loop until the condition holds. The bound only keeps a broken run from hanging;
// no test depends on how fast the answer comes.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound = 30s);

// Whether a program is found on PATH.
bool hasProgram(const QString& program);

struct ToolRun {
    bool ok = false;
    QString out;
    QString err;
};
// Runs a program to its end (bounded) and gives its output.
ToolRun runTool(const QString& program, const QStringList& arguments,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// A child process that dies with the test process (even when that one is killed), whose output
// lines are collected as they come.
class Child {
public:
    Child() = default;
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Standard output and error are collected together.
    bool start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment);
    void stop();
    bool running() const;

    // The lines written so far (the event loop must run for them to arrive).
    const QStringList& lines();
    int countLinesWith(const QString& text);
    QString firstLineWith(const QString& text);

    // Its process id; 0 when it does not run.
    qint64 pid() const;
    // For long runs: each line goes to the observer as it arrives and only the latest lines are kept,
    // at least `keep` of them (lines(), countLinesWith and firstLineWith see only those).
    void keepLastLines(qsizetype keep, std::function<void(const QString&)> observer);

private:
    void drain();

    std::unique_ptr<QProcess> process_;
    QStringList lines_;
    QByteArray partial_;
    qsizetype keep_ = -1;
    std::function<void(const QString&)> observer_;
};

// The fake backend program, started on a free loopback port and programmed over HTTP.
class FakeBackendProcess {
public:
    bool start(const QString& program, const QString& passwordFile);
    void stop() { child_.stop(); }
    QString baseUrl() const { return baseUrl_; }
    int port() const { return port_; }

    // Control calls under /_fake/; a failing call fails the test.
    Json control(const QByteArray& verb, const QString& path, const Json& body = Json());
    // The next `times` calls (-1: every call) whose method matches and whose path matches the
    // pattern are answered with the status and body.
    void answer(const QString& method, const QString& pathPattern, int status, const Json& body,
                int times = 1);
    // Recorded requests whose method matches (empty: any) and whose path contains the text.
    Json requestsTo(const QString& method, const QString& pathPart);

private:
    Child child_;
    QString baseUrl_;
    int port_ = 0;
};

// A header of a request the fake recorded, its name matched without regard to case; empty when
// the request has none.
std::string requestHeader(const Json& request, const std::string& name);

// The local RabbitMQ broker through its command-line tools, as the guest user.
namespace broker {
bool answers();
bool declareQueue(const QString& name);
void deleteQueue(const QString& name);
bool publish(const QString& queue, const QByteArray& body);

struct Connection {
    QString pid;
    QString name; // the "connection_name" its client announced
};
// Whether rabbitmqctl reaches the broker (it needs the broker's Erlang cookie: root's here).
bool controlAnswers();
// The connection whose channel consumes the queue.
std::optional<Connection> consumerOf(const QString& queue);
bool closeConnection(const QString& pid);
// How many consumers the broker holds on the queue; -1 when it does not know the queue.
int consumerCount(const QString& queue);
} // namespace broker

// Screenshots of an X display and simple measures on them.
// Where the build and the sources are.
inline const QString binaryDir = QStringLiteral(GUEST_SCREEN_BINARY_DIR);
inline const QString sourceDir = QStringLiteral(GUEST_SCREEN_SOURCE_DIR);
// The terminals service's connect call, as the fake backend serves it.
inline const QString connectPath = QStringLiteral("/components/guest-screen-app/connect");

// The display's log line for each context it applies, and the one for a pairing by code that ends
// subscribed.
inline const QString contextApplied = QStringLiteral("Применяем app context");
inline const QString pairedByCode = QStringLiteral("sendSubscribe[ручной] контекст применен");

namespace screen {
// The whole root window of the display; a null image when grabbing failed.
QImage grab(int display);
// Share of the pixels in the rectangle whose colour differs noticeably between the two images.
double changedShare(const QImage& before, const QImage& after, const QRect& area);
// Share of the pixels in the rectangle that differ noticeably from its most common colour: text,
// pictures and lines raise it, an empty panel keeps it near 0.
double inkShare(const QImage& image, const QRect& area);
// Share of the pixels in the rectangle close to the colour.
double colourShare(const QImage& image, const QRect& area, QColor colour);
// Mean brightness (0..255) of the rectangle.
double brightness(const QImage& image, const QRect& area);
// The middle of the lowest band of strongly coloured pixels on column x within the area (a
// designed main button on a grey dialog), when there is one.
std::optional<QPoint> saturatedBand(const QImage& image, int x, const QRect& area);

// The debug screen at 1920 x 1080: its own dark ground left of its content column, and the column.
inline const QColor debugGround{0x21, 0x21, 0x21};
inline const QRect debugMargin{0, 100, 500, 900};
inline const QRect debugColumn{575, 0, 760, 1080};
// Whether the debug screen covers the window.
bool isDebugScreen(const QImage& image);
// The red of the debug screen's "Сбросить" button, and of nothing else on it.
bool isReddish(QRgb pixel);
} // namespace screen

} // namespace e2e
