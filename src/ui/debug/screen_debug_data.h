#pragma once

#include "ui/debug/debug_payload.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class WidgetDebugData;

// A page showing a debug payload as a searchable tree, with an export of what the search leaves.
class ScreenDebugData : public QWidget {
    Q_OBJECT
public:
    static constexpr double titleSize = 20;
    static constexpr double valueSize = 16;
    static inline const QString exportFileName = QStringLiteral("debug.txt");

    explicit ScreenDebugData(DebugPayload payload, QWidget* parent = nullptr);

    const DebugPayload& payload() const { return *payload_; }
    const QString& searchText() const { return searchText_; }
    WidgetDebugData* dataView() const { return data_; }
    QLineEdit* searchField() const { return search_; }

    // Where the export goes: the user's documents folder unless set otherwise.
    QString exportDir() const;
    void setExportDir(QString dir) { exportDir_ = std::move(dir); }
    // Hands the written file on; by default the system opens it.
    void setShare(std::function<void(const QString& file)> share) { share_ = std::move(share); }

    // Writes the filtered text to "debug.txt" in the export folder, replacing an earlier one, and
    // shares it. The written file's path, or none when it could not be written.
    std::optional<QString> exportAndShare();
    // Closes the page it is shown on.
    void closeScreen();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onSearchChanged(const QString& text);

    std::shared_ptr<const DebugPayload> payload_;
    QString searchText_;
    QString exportDir_;
    std::function<void(const QString&)> share_;
    QLineEdit* search_ = nullptr;
    WidgetDebugData* data_ = nullptr;
};
