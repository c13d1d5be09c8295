#include "e2e/e2e_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace e2e {

namespace {
const QString brokerUrl = QStringLiteral("amqp://guest:guest@127.0.0.1:5672/%2f");

void pause(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

QNetworkAccessManager& network() {
    static QNetworkAccessManager* manager = [] {
        auto* created = new QNetworkAccessManager(QCoreApplication::instance());
        // Loopback only: no proxy from the environment may come between.
        created->setProxy(QNetworkProxy::NoProxy);
        return created;
    }();
    return *manager;
}

// Rows of a "rabbitmqctl -q list_..." table below its header, split at tabs.
QList<QStringList> tableRows(const QString& listing) {
    QList<QStringList> rows;
    const QStringList lines = listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i)
        rows << lines[i].split(QLatin1Char('\t'));
    return rows;
}
} // namespace

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > bound.count())
            return false;
        pause(50);
    }
    return true;
}

bool hasProgram(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty() ||
           !QStandardPaths::findExecutable(program, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
                .isEmpty();
}

ToolRun runTool(const QString& program, const QStringList& arguments,
                const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
    }
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

Child::~Child() {
    stop();
}

bool Child::start(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment) {
    process_ = std::make_unique<QProcess>();
    process_->setProgram(program);
    process_->setArguments(arguments);
    process_->setProcessEnvironment(environment);
    process_->setProcessChannelMode(QProcess::MergedChannels);
    // A test process that is killed (ctest time-out) must not leave its children behind.
    process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    QObject::connect(process_.get(), &QProcess::readyReadStandardOutput, process_.get(), [this] { drain(); });
    process_->start();
    return process_->waitForStarted(10000);
}

void Child::stop() {
    if (!process_)
        return;
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(10000);
    }
    drain();
    process_.reset();
}

bool Child::running() const {
    return process_ && process_->state() == QProcess::Running;
}

void Child::drain() {
    if (!process_)
        return;
    partial_ += process_->readAllStandardOutput();
    qsizetype end;
    while ((end = partial_.indexOf('\n')) >= 0) {
        lines_ << QString::fromUtf8(partial_.left(end));
        partial_.remove(0, end + 1);
        if (observer_)
            observer_(lines_.last());
    }
    // Trimmed in steps of `keep_`, so that a line costs the same however long the run.
    if (keep_ >= 0 && lines_.size() > 2 * keep_)
        lines_.remove(0, lines_.size() - keep_);
}

const QStringList& Child::lines() {
    drain();
    return lines_;
}

int Child::countLinesWith(const QString& text) {
    int count = 0;
    for (const QString& line : lines())
        if (line.contains(text))
            ++count;
    return count;
}

QString Child::firstLineWith(const QString& text) {
    for (const QString& line : lines())
        if (line.contains(text))
            return line;
    return {};
}

bool FakeBackendProcess::start(const QString& program, const QString& passwordFile) {
    if (!child_.start(program, {"--port", "0", "--password-file", passwordFile},
                      QProcessEnvironment::systemEnvironment()))
        return false;
    static const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:(\\d+))"));
    QRegularExpressionMatch match;
    waitFor([&] {
        for (const QString& line : child_.lines())
            if ((match = listening.match(line)).hasMatch())
                return true;
        return !child_.running();
    });
    if (!match.hasMatch())
        return false;
    baseUrl_ = match.captured(1);
    port_ = match.captured(2).toInt();
    return true;
}

Json FakeBackendProcess::control(const QByteArray& verb, const QString& path, const Json& body) {
    QNetworkRequest request(QUrl(baseUrl_ + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    const QByteArray payload = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    QNetworkReply* reply = network().sendCustomRequest(request, verb, payload);
    const bool finished = waitFor([reply] { return reply->isFinished(); }, 15s);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = finished ? reply->readAll() : QByteArray();
    reply->abort();
    reply->deleteLater();
    EXPECT_TRUE(finished && status == 200) << verb.toStdString() << " " << path.toStdString() << " answered "
                                           << status << " " << answer.toStdString();
    const Json parsed = Json::parse(answer.toStdString(), nullptr, false);
    return parsed.is_discarded() ? Json() : parsed;
}

void FakeBackendProcess::answer(const QString& method, const QString& pathPattern, int status,
                                const Json& body, int times) {
    control("POST", QStringLiteral("/_fake/rules"),
            {{"method", method.toStdString()},
             {"path", pathPattern.toStdString()},
             {"status", status},
             {"body", body},
             {"times", times}});
}

Json FakeBackendProcess::requestsTo(const QString& method, const QString& pathPart) {
    Json found = Json::array();
    const Json all = control("GET", QStringLiteral("/_fake/requests"));
    if (!all.is_array())
        return found;
    for (const Json& request : all)
        if ((method.isEmpty() || request.value("method", "") == method.toStdString()) &&
            QString::fromStdString(request.value("path", "")).contains(pathPart))
            found.push_back(request);
    return found;
}

std::string requestHeader(const Json& request, const std::string& name) {
    const Json headers = request.value("headers", Json::object());
    for (const auto& [key, value] : headers.items())
        if (QString::fromStdString(key).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
            return value.get<std::string>();
    return {};
}

namespace broker {
bool answers() {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, 5672);
    return socket.waitForConnected(2000);
}

bool declareQueue(const QString& name) {
    // Kept when its consumer goes (the display declares it passively, and a broker that drops the
    // display's connection must not take the queue with it); not durable, so that the queue of a
    // test killed before its clean-up ends with the broker.
    const ToolRun run = runTool(QStringLiteral("amqp-declare-queue"), {"-u", brokerUrl, "-q", name});
    EXPECT_TRUE(run.ok) << run.err.toStdString();
    return run.ok;
}

void deleteQueue(const QString& name) {
    runTool(QStringLiteral("amqp-delete-queue"), {"-u", brokerUrl, "-q", name});
}

bool publish(const QString& queue, const QByteArray& body) {
    const ToolRun run =
        runTool(QStringLiteral("amqp-publish"),
                {"-u", brokerUrl, "-r", queue, "-C", "application/json", "-b", QString::fromUtf8(body)});
    EXPECT_TRUE(run.ok) << run.err.toStdString();
    return run.ok;
}

std::optional<Connection> consumerOf(const QString& queue) {
    QString channel;
    for (const QStringList& row : tableRows(
             runTool(QStringLiteral("rabbitmqctl"), {"-q", "list_consumers", "queue_name", "channel_pid"})
                 .out))
        if (row.size() >= 2 && row[0] == queue)
            channel = row[1].trimmed();
    if (channel.isEmpty())
        return std::nullopt;
    Connection connection;
    for (const QStringList& row :
         tableRows(runTool(QStringLiteral("rabbitmqctl"), {"-q", "list_channels", "pid", "connection"}).out))
        if (row.size() >= 2 && row[0].trimmed() == channel)
            connection.pid = row[1].trimmed();
    if (connection.pid.isEmpty())
        return std::nullopt;
    static const QRegularExpression name(QStringLiteral(R"RE(\{"connection_name","([^"]*)"\})RE"));
    for (const QStringList& row : tableRows(
             runTool(QStringLiteral("rabbitmqctl"), {"-q", "list_connections", "pid", "client_properties"})
                 .out))
        if (row.size() >= 2 && row[0].trimmed() == connection.pid)
            connection.name = name.match(row[1]).captured(1);
    return connection;
}

bool controlAnswers() {
    return runTool(QStringLiteral("rabbitmqctl"), {"-q", "list_queues", "name"}).ok;
}

bool closeConnection(const QString& pid) {
    const ToolRun run =
        runTool(QStringLiteral("rabbitmqctl"), {"close_connection", pid, "closed by the e2e test"});
    EXPECT_TRUE(run.ok) << run.err.toStdString();
    return run.ok;
}

int consumerCount(const QString& queue) {
    const ToolRun run = runTool(QStringLiteral("rabbitmqctl"), {"-q", "list_queues", "name", "consumers"});
    EXPECT_TRUE(run.ok) << run.err.toStdString();
    for (const QStringList& row : tableRows(run.out))
        if (row.size() >= 2 && row[0].trimmed() == queue)
            return row[1].trimmed().toInt();
    return -1;
}
} // namespace broker

namespace screen {
namespace {
int distance(QRgb a, QRgb b) {
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}
// Below this sum of channel differences two pixels count as the same colour (anti-aliasing and
// gradients stay apart from real changes).
constexpr int kSame = 48;
} // namespace

QImage grab(int display) {
    // The test program grabs in a child of its own on the display's X server: this process keeps
    // no connection to any display, so tests may run in any order and in parallel.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("screen.bmp"));
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QStringLiteral(":%1").arg(display));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    const ToolRun run = runTool(QCoreApplication::applicationFilePath(),
                                {QStringLiteral("--grab-screen"), file}, environment);
    if (!run.ok) {
        ADD_FAILURE() << "grabbing the screen failed: " << run.err.toStdString();
        return {};
    }
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

double changedShare(const QImage& before, const QImage& after, const QRect& area) {
    if (before.size() != after.size() || area.isEmpty())
        return 1.0;
    qint64 changed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (distance(before.pixel(x, y), after.pixel(x, y)) > kSame)
                ++changed;
    return double(changed) / (qint64(area.width()) * area.height());
}

double inkShare(const QImage& image, const QRect& area) {
    if (area.isEmpty())
        return 0;
    QHash<QRgb, qint64> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb ground = 0;
    qint64 most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    return 1.0 - colourShare(image, area, QColor(ground));
}

double colourShare(const QImage& image, const QRect& area, QColor colour) {
    if (area.isEmpty())
        return 0;
    qint64 close = 0;
    const QRgb target = colour.rgb();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (distance(image.pixel(x, y), target) <= kSame)
                ++close;
    return double(close) / (qint64(area.width()) * area.height());
}

double brightness(const QImage& image, const QRect& area) {
    if (area.isEmpty())
        return 0;
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            sum += 0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel);
        }
    return sum / (qint64(area.width()) * area.height());
}
std::optional<QPoint> saturatedBand(const QImage& image, int x, const QRect& area) {
    const auto saturated = [&](int y) {
        const QColor colour = image.pixelColor(x, y);
        return colour.hsvSaturation() > 120 && colour.value() > 120;
    };
    for (int bottom = area.bottom(); bottom >= area.top(); --bottom) {
        if (!saturated(bottom))
            continue;
        int top = bottom;
        while (top > area.top() && saturated(top - 1))
            --top;
        // A band as tall as a button, not a line or a letter.
        if (bottom - top >= 20)
            return QPoint(x, (top + bottom) / 2);
        bottom = top;
    }
    return std::nullopt;
}

bool isDebugScreen(const QImage& image) {
    return colourShare(image, debugMargin, debugGround) > 0.95;
}

bool isReddish(QRgb pixel) {
    return qRed(pixel) > 170 && qGreen(pixel) < 130 && qBlue(pixel) < 130;
}
} // namespace screen

qint64 Child::pid() const {
    return running() ? process_->processId() : 0;
}

void Child::keepLastLines(qsizetype keep, std::function<void(const QString&)> observer) {
    keep_ = keep;
    observer_ = std::move(observer);
}

} // namespace e2e
