#pragma once

#include <QCoroTask>
#include <QImage>
#include <QMap>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <stdexcept>

// Why a design frame could not be downloaded. The text never carries the access token.
class FigmaError : public std::runtime_error {
public:
    explicit FigmaError(const char* text)
        : std::runtime_error(text) {}
    explicit FigmaError(const QString& text)
        : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// The design overlay tool's settings and its picture: the operator pastes a link to a frame of the
// Figma design tool; the frame is downloaded as a picture through Figma's REST API and laid over
// the application for comparison. The access token is a setting of the installation, held in
// memory only: it is never stored, logged, or sent anywhere but to the configured API address.
class ToolsFigma {
public:
    static inline const QString figmaEnabledKey = QStringLiteral("ToolsFigma.figmaEnabledKey");
    static inline const QString figmaUrlKey = QStringLiteral("ToolsFigma.figmaUrlKey");

    struct FileKeyAndNodeId {
        QString fileKey;
        QString nodeId;
    };

    ToolsFigma() = default;
    ~ToolsFigma();
    ToolsFigma(const ToolsFigma&) = delete;
    ToolsFigma& operator=(const ToolsFigma&) = delete;

    // Installs the access token and the API's base address from the settings.
    void init(const QString& figmaToken, const QString& apiBaseUrl);
    bool hasToken() const { return !figmaToken_.isEmpty(); }

    // The link being shown, empty at start.
    const QString& figmaUrl() const { return figmaUrl_; }
    bool isLoading() const { return isLoading_; }
    // The last picture downloaded; null when there is none.
    const QImage& image() const { return image_; }
    // Why the latest link gave no picture.
    const std::optional<QString>& error() const { return error_; }

    bool isFigmaEnabled();
    void setFigmaEnabled(bool enabled);
    // The last link entered ("" when none was).
    QString getFigmaUrl();

    // Stores the link, drops the picture of the link before and downloads the new one; only the
    // download of the latest link changes the state, and each change is announced by
    // EventFigmaUpdate. A failed download is logged and kept as the error the overlay's panel
    // shows. Completes with the downloaded picture, or a null image.
    QCoro::Task<QImage> setFigmaUrl(QString link);
    // The picture of the frame the link names; throws FigmaError.
    QCoro::Task<QImage> loadFromUrl(QString link);

    // The file key (second path segment) and node id (query "node-id") of a link; none when the
    // link lacks either or does not read as an address.
    static std::optional<FileKeyAndNodeId> extractFileKeyAndNodeId(const QString& link);

private:
    struct ImageRequest {
        QUrl url;
        QMap<QString, QString> headers;
        QString nodeId;
    };
    // The API request for the link's frame; throws FigmaError.
    ImageRequest imageRequest(const QString& link) const;
    void postUpdate();

    QString figmaUrl_;
    QString figmaToken_;
    QString apiBaseUrl_;
    bool isLoading_ = false;
    QImage image_;
    std::optional<QString> error_;
    // Downloads still under way when the tool goes see this turn false.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
