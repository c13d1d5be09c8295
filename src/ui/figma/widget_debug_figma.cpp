/*
 * Builds a column of caption, link field and switch, filled from what ToolsFigma has stored. An
 * edit of the field goes to setFigmaUrl, and a click on the switch goes to setFigmaEnabled and is
 * then announced on the event bus. The widget holds no settings of its own.
 */
#include "ui/figma/widget_debug_figma.h"

#include "support/app/service_registry.h"
#include "support/tools/tools_async.h"
#include "support/tools/tools_event_bus.h"
#include "ui/figma/event_figma_update.h"
#include "ui/figma/tools_figma.h"
#include "ui/figma/widget_figma_switch.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
QFont roboto(int pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}
} // namespace

WidgetDebugFigma::WidgetDebugFigma(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(2);

    auto* label = new QLabel(linkLabel, this);
    label->setFont(roboto(14));
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->setWordWrap(true);
    layout->addWidget(label);

    link_ = new QLineEdit(this);
    link_->setObjectName(QStringLiteral("WidgetDebugFigma_Link"));
    link_->setFont(roboto(24, QFont::Medium));
    // Asks an on-screen keyboard for address characters and no automatic capitals, which would
    // alter the link.
    link_->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    link_->setStyleSheet(QStringLiteral("QLineEdit { color: white; background: transparent; border: none;"
                                        " border-bottom: 1px solid white; padding: 4px 0px; }"
                                        " QLineEdit:focus { border-bottom: 2px solid rgb(244, 67, 54); }"));
    const auto tools = di<ToolsFigma>();
    link_->setText(tools->getFigmaUrl());
    // Edits by the operator only: filling the field above downloads nothing.
    connect(link_, &QLineEdit::textEdited, this, &WidgetDebugFigma::onLinkEdited);
    layout->addWidget(link_);
    layout->addSpacing(8);

    enabled_ = new WidgetFigmaSwitch(enabledLabel, this);
    enabled_->setObjectName(QStringLiteral("WidgetDebugFigma_Enabled"));
    enabled_->setChecked(tools->isFigmaEnabled());
    // clicked does not follow from setChecked, so setting the switch from code, here or in the
    // handler, does not come back as a change.
    connect(enabled_, &QAbstractButton::clicked, this, &WidgetDebugFigma::onEnabledChanged);
    layout->addWidget(enabled_);
}

void WidgetDebugFigma::onLinkEdited(const QString& link) {
    // The link is a parameter and not a capture: parameters are copied into the coroutine, while
    // the captures of this temporary lambda would be gone after the first wait.
    fireAndForget([](QString link) -> QCoro::Task<> { co_await di<ToolsFigma>()->setFigmaUrl(link); }(link));
}

void WidgetDebugFigma::onEnabledChanged(bool enabled) {
    di<ToolsFigma>()->setFigmaEnabled(enabled);
    // Reads the setting back, so the switch shows what the storage holds.
    enabled_->setChecked(di<ToolsFigma>()->isFigmaEnabled());
    // setFigmaEnabled posts nothing itself; posting after the store lets listeners read the new
    // value.
    di<ToolsEventBus>()->post(EventFigmaUpdate{});
}
