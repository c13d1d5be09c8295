/*
 * Builds a black page with a title, a search field and a scrolling view over one immutable
 * payload, which the page shares with the view. Each edit of the search is lower-cased into
 * searchText_ and passed to the view. The export filters the same payload by the same text, writes
 * it to a file with a fixed name and passes the path to share_ or, when none is set, to the
 * system.
 */
#include "ui/debug/screen_debug_data.h"

#include "support/app/service_registry.h"
#include "support/libs/logger/log.h"
#include "ui/debug/debug_tool_button.h"
#include "ui/debug/widget_debug_data.h"
#include "ui/dialogs/navigator_route.h"
#include "ui/feedback/tools_flushbar.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

ScreenDebugData::ScreenDebugData(DebugPayload payload, QWidget* parent)
    : QWidget(parent)
    , payload_(std::make_shared<const DebugPayload>(std::move(payload))) {
    // Qt no longer clears the background before painting, so paintEvent has to fill the whole
    // widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 0);
    layout->setSpacing(8);

    auto* titleRow = new QHBoxLayout;
    auto* back = new DebugToolButton(DebugToolButton::Glyph::back, this);
    back->setObjectName(QStringLiteral("debugBack"));
    connect(back, &QAbstractButton::clicked, this, [this] { closeScreen(); });
    auto* title = new QLabel(payload_->title(), this);
    title->setObjectName(QStringLiteral("debugTitle"));
    title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont titleFont = title->font();
    titleFont.setPixelSize(qRound(titleSize));
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: white;"));
    titleRow->addWidget(back);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);

    auto* toolRow = new QHBoxLayout;
    toolRow->setSpacing(12);
    auto* upload = new DebugToolButton(DebugToolButton::Glyph::upload, this);
    upload->setObjectName(QStringLiteral("debugExport"));
    connect(upload, &QAbstractButton::clicked, this, [this] { exportAndShare(); });
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("debugSearch"));
    search_->setPlaceholderText(QStringLiteral("Поиск"));
    QFont searchFont = search_->font();
    searchFont.setPixelSize(qRound(valueSize));
    search_->setFont(searchFont);
    search_->setStyleSheet(
        QStringLiteral("QLineEdit { color: white; background: transparent; border: none;"
                       " border-bottom: 1px solid rgba(255,255,255,138); padding: 6px 2px; }"
                       " QLineEdit:focus { border-bottom: 1px solid white; }"));
    QPalette searchPalette = search_->palette();
    searchPalette.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 97));
    search_->setPalette(searchPalette);
    // The handler uses data_ unchecked, and data_ is still null here, so the field's text must not
    // change before the view is created below.
    connect(search_, &QLineEdit::textChanged, this, &ScreenDebugData::onSearchChanged);
    toolRow->addWidget(upload);
    toolRow->addWidget(search_, 1);
    layout->addLayout(toolRow);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("debugScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: black; }"));
    // Created without a parent because setWidget makes the scroll area its owner.
    data_ = new WidgetDebugData(payload_, searchText_, titleSize, valueSize);
    scroll->setWidget(data_);
    layout->addWidget(scroll, 1);
}

void ScreenDebugData::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Qt::black);
}

void ScreenDebugData::onSearchChanged(const QString& text) {
    // Kept in lower case, so searchText() does not return the operator's own spelling: "Code" is
    // stored as "code".
    searchText_ = text.toLower();
    data_->setSearchText(searchText_);
}

QString ScreenDebugData::exportDir() const {
    if (!exportDir_.isEmpty())
        return exportDir_;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

std::optional<QString> ScreenDebugData::exportAndShare() {
    // A fixed file name: nothing from the data reaches the path.
    const QString dir = exportDir();
    const QString path = dir + QLatin1Char('/') + exportFileName;
    // Naming the file touches nothing on disk, so this may come before the folder is created. The
    // data goes to a temporary file that replaces debug.txt at commit().
    QSaveFile file(path);
    const QByteArray text = payload_->toFilteredText(searchText_).toUtf8();
    // The checks run in order and stop at the first failure: the folder is created before the file
    // is opened, and commit() is reached only after a full write. The size is compared in UTF-8
    // bytes, which is what write() returns. Leaving without a commit keeps an earlier debug.txt as
    // it was.
    if (dir.isEmpty() || !QDir().mkpath(dir) || !file.open(QIODevice::WriteOnly) ||
        file.write(text) != text.size() || !file.commit()) {
        logE(QStringLiteral("Failed export debug data path[%1]").arg(path), LogError(file.errorString()));
        // The message needs a registered ToolsFlushbar; without one the failure shows only in the
        // log and in the empty result.
        if (ServiceRegistry::instance().isRegistered<ToolsFlushbar>())
            di<ToolsFlushbar>()->showError(QStringLiteral("Не удалось сохранить ") + exportFileName);
        return std::nullopt;
    }
    // Reached only after the commit, so the receiver finds the complete file at the path.
    if (share_)
        share_(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return path;
}

void ScreenDebugData::closeScreen() {
    // Off the page stack it is a window of its own.
    closeRouteOf(this);
}
