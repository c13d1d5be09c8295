#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class DebugButton;

// A row of choices of which one is selected (red); a tap reports the chosen one's position and
// leaves the selection to the caller, who knows what is really in force.
class DebugChoiceRow : public QWidget {
public:
    DebugChoiceRow(const QStringList& choices, QWidget* parent = nullptr);

    void setSelected(int index);
    int selected() const;
    void setOnChosen(std::function<void(int)> onChosen) { onChosen_ = std::move(onChosen); }

    int count() const { return static_cast<int>(buttons_.size()); }
    DebugButton* button(int index) const { return buttons_.at(index); }

private:
    std::vector<DebugButton*> buttons_;
    std::function<void(int)> onChosen_;
};
