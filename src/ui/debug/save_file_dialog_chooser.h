#pragma once

#include "ui/debug/save_file_chooser.h"

// The platform's save-file dialog: opened window-modal without blocking the display, starting in
// the user's documents folder, and asking before it replaces an existing file.
class SaveFileDialogChooser : public SaveFileChooser {
public:
    QCoro::Task<std::optional<QString>> choose(QWidget* parent, QString title, QString proposedName) override;
};
