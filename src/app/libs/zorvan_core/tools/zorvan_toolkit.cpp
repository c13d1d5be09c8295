/*
 * Resolves links against a base, downloads and writes files, and gives toolkit failures one
 * exception type with a framed banner as its text. A download goes from link resolution through
 * the HTTP call to the returned bytes, and an exception raised on the way is rethrown by
 * throwError under one message. The view variant of link resolution shares the helpers here but
 * treats the seam between base and link differently.
 */
#include "app/libs/zorvan_core/tools/zorvan_toolkit.h"

#include "support/libs/logger/process_console.h"
#include "support/libs/rest/plain_http.h"

#include <QFile>
#include <QStringDecoder>

namespace {
const QString kBangLine = QString(62, QLatin1Char('!')) + QLatin1Char('\n');

QString replaceTripleSlashes(QString text) {
    return text.replace(QString::fromUtf8("///"), QString::fromUtf8("//"));
}

// An empty link counts as global so that callers hand it back empty instead of returning the bare
// base.
bool isGlobal(const QString& link) {
    return link.isEmpty() || link.toLower().startsWith(QString::fromUtf8("http"));
}

// An exception_ptr can only be inspected by rethrowing it. A null pointer must not be rethrown, so
// it falls through to "unknown error", as does anything not derived from std::exception.
QString builderErrorText(const std::exception_ptr& error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QString::fromUtf8("unknown error");
}
} // namespace

AppBuilderException::AppBuilderException(QString message, QString error, std::optional<QString> stackTrace)
    : message_(std::move(message))
    , error_(std::move(error))
    , stackTrace_(std::move(stackTrace)) {
    // Reads the members because the parameters have already been moved from. The stack trace is
    // kept out of the banner.
    banner_ = QString::fromUtf8("[ZORVAN SDK]\n") + kBangLine + kBangLine + message_ +
              QString::fromUtf8("\nException:\n") + error_ + QLatin1Char('\n') + kBangLine + kBangLine;
    // Encoded once here so that the noexcept what() only returns a pointer, which stays valid as
    // long as this exception object does.
    bannerUtf8_ = banner_.toUtf8();
}

namespace ZorvanTools {

QString useGlobalLinkIfNeed(const QString& link, const QString& base) {
    return replaceTripleSlashes(isGlobal(link) ? link : base + link);
}

QString joinLink(const QString& base, const QString& link) {
    if (isGlobal(link))
        return link;
    qsizetype baseEnd = base.size();
    while (baseEnd > 0 && base.at(baseEnd - 1) == QLatin1Char('/'))
        --baseEnd;
    qsizetype linkStart = 0;
    while (linkStart < link.size() && link.at(linkStart) == QLatin1Char('/'))
        ++linkStart;
    return base.left(baseEnd) + QLatin1Char('/') + link.mid(linkStart);
}

void log(const QString& message) {
    ProcessConsole::print(QString::fromUtf8("[ZORVAN SDK] ") + message);
}

void throwError(const QString& message, std::exception_ptr error, std::optional<QString> stackTrace) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const AppBuilderException& inner) {
        // The inner message and the stackTrace argument are dropped here. A throw from a handler
        // is not caught by the catch (...) next to it, so it leaves the function.
        throw AppBuilderException(message, inner.error(), inner.stackTrace());
    } catch (...) {
    }
    throw AppBuilderException(message, builderErrorText(error), std::move(stackTrace));
}

void throwError(const QString& message, const QString& error, std::optional<QString> stackTrace) {
    throw AppBuilderException(message, error, std::move(stackTrace));
}

// The parameters are taken by value so that the coroutine frame owns them across the co_await.
QCoro::Task<QByteArray> loadFile(QString base, QString link) {
    const QString address = useGlobalLinkIfNeed(link, base);
    log(QString::fromUtf8("loading file from url: [") + address + QLatin1Char(']'));
    const QString message = QString::fromUtf8("CAN NOT LOAD FILE WITH URL[") + address +
                            QString::fromUtf8("]. PLEASE CHECK URL GETTING");
    try {
        const QUrl url(address);
        const PlainHttp::GetResult response = co_await PlainHttp::get(url);
        // Thrown inside the try on purpose of one exit: the handler below rewraps it with the same
        // message and keeps the "address - 404 Not Found" text as the error.
        if (response.statusCode > 399)
            throw AppBuilderException(message, address + QString::fromUtf8(" - ") +
                                                   QString::number(response.statusCode) + QLatin1Char(' ') +
                                                   response.reasonPhrase);
        // Decoding serves the log only; the caller gets the raw bytes. Valid UTF-8 of 100 or more
        // characters is logged as its first 100, anything shorter or binary as a byte count.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(response.body);
        if (!decoder.hasError() && text.size() >= 100)
            log(QString::fromUtf8("loaded response[") + address + QString::fromUtf8("]: ") + text.left(100));
        else
            log(QString::fromUtf8("loaded response[") + address + QString::fromUtf8("] length ") +
                QString::number(response.body.size()));
        co_return response.body;
    } catch (...) {
        throwError(message, std::current_exception());
    }
}

QCoro::Task<QString> saveFile(QByteArray bytes, QString path) {
    const QString line = QString::fromUtf8("saving file with path [") + path + QLatin1Char(']');
    ProcessConsole::print(line);
    log(line);
    QFile file(path);
    // The write runs only if the open succeeded, and a short write counts as a failure like an
    // error does.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error(("cannot write " + path + ": " + file.errorString()).toStdString());
    file.close();
    co_return path;
}

} // namespace ZorvanTools

namespace ZorvanViews {
QString useGlobalLinkIfNeed(const QString& link, const QString& base) {
    if (isGlobal(link))
        return replaceTripleSlashes(link);
    // One slash is dropped only when both sides have one; unlike joinLink, none is added when both
    // lack it.
    const QString tail =
        (base.endsWith(QLatin1Char('/')) && link.startsWith(QLatin1Char('/'))) ? link.mid(1) : link;
    return replaceTripleSlashes(base + tail);
}
} // namespace ZorvanViews
