#pragma once

#include "common/test_images.h"
#include "fake_backend/fake_backend.h"

#include <QByteArray>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>
#include <QString>
#include <QUrl>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

// The contexts the render checks draw: the examples shipped with the display and hostile ones,
// with a local host serving every picture they name.
namespace test {

QString examplesDir();
// Names of the example contexts (file names without ".json"), sorted.
std::vector<std::string> exampleContexts();
nlohmann::ordered_json exampleContext(const std::string& name);

// Every image address of a context (greeting slides and logo, dish and promotion pictures) points
// at this host instead, so that the screens show real pictures without leaving the machine.
class ImageHost {
public:
    ImageHost() {
        QImage picture(640, 360, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 640, 360);
        gradient.setColorAt(0, QColor(0xE0, 0x6D, 0x2B));
        gradient.setColorAt(1, QColor(0x2B, 0x5F, 0xE0));
        painter.fillRect(picture.rect(), gradient);
        painter.setBrush(QColor(0xF5, 0xD0, 0x40));
        painter.drawEllipse(QPoint(320, 180), 120, 120);
        painter.end();
        png_ = encode(picture);
        backend_.addRule(
            {{}, QRegularExpression(QStringLiteral("^/images/")), {200, png_, "image/png", 0}, -1});
        port_ = backend_.start();
    }

    bool isListening() const { return port_ != 0; }

    // The context with each image address moved here, keeping its path.
    nlohmann::ordered_json localised(nlohmann::ordered_json json) const {
        rewrite(json, false);
        return json;
    }

private:
    QString local(const QString& address) const {
        const QUrl url(address);
        if (!url.isValid() || url.host().isEmpty())
            return address;
        return QStringLiteral("http://127.0.0.1:%1/images%2").arg(port_).arg(url.path());
    }

    void rewrite(nlohmann::ordered_json& node, bool isImage) const {
        if (node.is_string() && isImage) {
            node = local(QString::fromStdString(node.get<std::string>())).toStdString();
        } else if (node.is_array()) {
            for (auto& item : node)
                rewrite(item, isImage);
        } else if (node.is_object()) {
            for (auto& [key, value] : node.items())
                rewrite(value,
                        key == "imageUrl" || key == "greetingLogoImage" || key == "greetingPromoImages");
        }
    }

    FakeBackend backend_;
    QByteArray png_;
    quint16 port_ = 0;
};

struct BadInput {
    const char* name;
    QString json;
};

// Keeps gtest from dumping the JSON bytes when it names a case.
inline void PrintTo(const BadInput& input, std::ostream* out) {
    *out << input.name;
}

// Orders with every name empty or very long, huge, negative and missing amounts, and 500 positions.
std::vector<BadInput> badInputs();

} // namespace test
