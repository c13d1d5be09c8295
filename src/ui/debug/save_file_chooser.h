#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

// Asks the operator where to save a file.
class SaveFileChooser {
public:
    virtual ~SaveFileChooser() = default;

    // The path chosen for a file, with the name proposed first; none when the operator cancels. An
    // existing file's path comes back only once the operator has agreed to replace that file.
    virtual QCoro::Task<std::optional<QString>> choose(QWidget* parent, QString title,
                                                       QString proposedName) = 0;
};
