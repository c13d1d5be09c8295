/*
 * Turns a pasted link into a picture with two requests: the API answers with an address, and the
 * picture is then fetched from there. setFigmaUrl is the entry that keeps state: it stores the
 * link, clears the old picture and error, awaits loadFromUrl and records the outcome if the link
 * is still the latest. The request comes from imageRequest, which checks token, link and API
 * address in that order, so init has to run before a download can succeed. The steps of a download
 * are announced through postUpdate.
 */
#include "ui/figma/tools_figma.h"

#include "support/app/service_registry.h"
#include "support/libs/logger/log.h"
#include "support/libs/rest/http_exception.h"
#include "support/libs/rest/plain_http.h"
#include "support/tools/tools_event_bus.h"
#include "support/tools/tools_storage.h"
#include "ui/figma/event_figma_update.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {
// Figma's file keys are letters and digits; anything else would steer the API request elsewhere.
bool isFileKey(const QString& text) {
    // Hyphen and underscore pass as well. The pattern is compiled once, on the first call.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return pattern.match(text).hasMatch();
}

// "Error: " and the reason.
[[noreturn]] void throwFailure(QStringView reason) {
    throw FigmaError(QStringLiteral("Error: ") + reason.toString());
}

// The picture's address that the API answer gives for the node; throws FigmaError.
QUrl pictureAddress(const nlohmann::ordered_json& answer, const QString& nodeId) {
    const std::string key = nodeId.toStdString();
    // For node 12:34 the address is read from answer["images"]["12:34"]. Each level is tested
    // before it is indexed, because indexing a const json object with an absent key is undefined;
    // a null entry fails the string test.
    if (!answer.is_object() || !answer.contains("images") || !answer["images"].is_object() ||
        !answer["images"].contains(key) || !answer["images"][key].is_string())
        throw FigmaError("Error: imageUrl == null");
    // Strict mode leaves malformed text invalid instead of repairing it.
    const QUrl url(QString::fromStdString(answer["images"][key].get<std::string>()), QUrl::StrictMode);
    // An address from the answer must not reach local files.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        throw FigmaError("Error: imageUrl is not an http(s) address");
    return url;
}

QString failureText(const std::exception& error) {
    return QStringLiteral("Error: ") + QString::fromUtf8(error.what());
}
} // namespace

// Downloads waiting in setFigmaUrl share this flag and return a null image without touching the
// members.
ToolsFigma::~ToolsFigma() {
    *alive_ = false;
}

void ToolsFigma::init(const QString& figmaToken, const QString& apiBaseUrl) {
    figmaToken_ = figmaToken;
    apiBaseUrl_ = apiBaseUrl;
}

bool ToolsFigma::isFigmaEnabled() {
    return di<ToolsStorage>()->getBool(figmaEnabledKey);
}

void ToolsFigma::setFigmaEnabled(bool enabled) {
    di<ToolsStorage>()->putBool(figmaEnabledKey, enabled);
}

QString ToolsFigma::getFigmaUrl() {
    return di<ToolsStorage>()->getString(figmaUrlKey);
}

std::optional<ToolsFigma::FileKeyAndNodeId> ToolsFigma::extractFileKeyAndNodeId(const QString& link) {
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    // A path of the form /design/KEY/Name splits into design, KEY and Name, which puts the key at
    // index 1.
    const QStringList segments = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.size() < 2 || !isFileKey(segments.at(1)))
        return std::nullopt;
    // Full decoding makes a node-id written as 12%3A34 read 12:34.
    const QString nodeId = QUrlQuery(url).queryItemValue(QStringLiteral("node-id"), QUrl::FullyDecoded);
    if (nodeId.isEmpty())
        return std::nullopt;
    return FileKeyAndNodeId{segments.at(1), nodeId};
}

ToolsFigma::ImageRequest ToolsFigma::imageRequest(const QString& link) const {
    if (figmaToken_.isEmpty())
        throw FigmaError("figmaToken is Empty. Please call ToolsFigma.init with figmaToken.");
    const auto extracted = extractFileKeyAndNodeId(link);
    if (!extracted)
        throw FigmaError("Error: not extracted");
    if (apiBaseUrl_.isEmpty())
        throw FigmaError("Error: the Figma API address is not set");
    ImageRequest request;
    request.nodeId = extracted->nodeId;
    // Turns the link's 12-34 into 12:34, the form sent to the API and also the one pictureAddress
    // looks up in the answer.
    request.nodeId.replace(QLatin1Char('-'), QLatin1Char(':'));

    QString base = apiBaseUrl_;
    // A base address with or without closing slashes gives the same request.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    request.url = QUrl(base + QLatin1String("/v1/images/") + extracted->fileKey);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ids"), request.nodeId);
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("png"));
    request.url.setQuery(query);
    request.headers.insert(QStringLiteral("X-Figma-Token"), figmaToken_);
    return request;
}

// A bad link or missing setting throws before anything is sent. After the first wait no member is
// used, only locals and free functions, which is why setFigmaUrl can leave its check of the flag
// until this returns; keep it so when adding steps.
QCoro::Task<QImage> ToolsFigma::loadFromUrl(QString link) {
    const ImageRequest request = imageRequest(link);
    // Only this request carries the token, and it goes through no interceptor that could log it.
    PlainHttp::GetResult answer;
    try {
        answer = co_await PlainHttp::get(request.url, request.headers);
    } catch (const HttpException& error) {
        throwFailure(error.message);
    }
    if (answer.statusCode != 200)
        throwFailure(QStringView(u"UNKNOWN"));
    const QUrl imageUrl = pictureAddress(answer.json, request.nodeId);

    // The picture itself, without the token; a refusal is told by the body its host answers.
    PlainHttp::GetResult picture;
    try {
        picture = co_await PlainHttp::get(imageUrl);
    } catch (const HttpException& error) {
        throwFailure(error.message);
    }
    if (picture.statusCode != 200)
        throwFailure(QString::fromUtf8(picture.body));
    QImage image = QImage::fromData(picture.body);
    // Status 200 does not prove a picture: for data Qt cannot decode, fromData gives a null image.
    if (image.isNull())
        throwFailure(QStringView(u"the picture cannot be read"));
    co_return image;
}

QCoro::Task<QImage> ToolsFigma::setFigmaUrl(QString link) {
    di<ToolsStorage>()->putString(figmaUrlKey, link);
    figmaUrl_ = link;
    isLoading_ = true;
    image_ = QImage();
    error_.reset();
    postUpdate();

    // The coroutine needs its own share of the flag, as alive_ dies with the object. It is read
    // after the wait and before any member.
    const std::shared_ptr<bool> alive = alive_;
    QString failure;
    try {
        QImage image = co_await loadFromUrl(link);
        if (!*alive)
            co_return QImage();
        // If a second link is entered while the first still loads, the first picture goes to its
        // caller but leaves the state alone, and isLoading_ stays true for the second.
        if (figmaUrl_ == link) {
            isLoading_ = false;
            image_ = image;
            postUpdate();
        }
        co_return image;
    } catch (const FigmaError& error) {
        // FigmaError is a std::exception too, so its handler must stand first; the other one would
        // put a second "Error: " before its text.
        failure = error.text();
    } catch (const std::exception& error) {
        failure = failureText(error);
    }
    if (!*alive)
        co_return QImage();
    // Failures of a superseded link are logged too, though they do not become the shown error.
    logE(QString::fromLatin1("Error"), LogError(failure));
    if (figmaUrl_ == link) {
        isLoading_ = false;
        error_ = failure;
        image_ = QImage();
        postUpdate();
    }
    co_return QImage();
}

void ToolsFigma::postUpdate() {
    // With no bus registered the state still changes, just without an announcement.
    if (ServiceRegistry::instance().isRegistered<ToolsEventBus>())
        di<ToolsEventBus>()->post(EventFigmaUpdate{});
}
