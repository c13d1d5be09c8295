/*
 * Builds one button per text and turns a click into a call with that button's position. A click
 * does not move the selection; the owner does that through setSelected.
 */
#include "views/debug/debug_choice_row.h"

#include "views/debug/debug_button.h"

#include <QHBoxLayout>

DebugChoiceRow::DebugChoiceRow(const QStringList& choices, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    for (int i = 0; i < choices.size(); ++i) {
        auto* button = new DebugButton(choices[i], DebugButton::Kind::choice, this);
        // The position is captured by value, since i goes on changing with the loop.
        connect(button, &QAbstractButton::clicked, this, [this, i] {
            if (onChosen_)
                onChosen_(i);
        });
        buttons_.push_back(button);
        layout->addWidget(button);
    }
    layout->addStretch(1);
}

void DebugChoiceRow::setSelected(int index) {
    // An index outside the row, such as -1, clears every button, and selected() then returns -1.
    for (int i = 0; i < count(); ++i)
        buttons_[i]->setSelected(i == index);
}

int DebugChoiceRow::selected() const {
    for (int i = 0; i < count(); ++i)
        if (buttons_[i]->isSelected())
            return i;
    return -1;
}
