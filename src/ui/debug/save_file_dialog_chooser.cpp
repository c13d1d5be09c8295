#include "ui/debug/save_file_dialog_chooser.h"

#include "support/tools/completion.h"

#include <QFileDialog>
#include <QStandardPaths>

QCoro::Task<std::optional<QString>> SaveFileDialogChooser::choose(QWidget* parent, QString title,
                                                                  QString proposedName) {
    auto* dialog =
        new QFileDialog(parent, title, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(proposedName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    using Chosen = std::optional<QString>;
    const Completion<Chosen> chosen;
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen](const QString& path) { chosen.complete(Chosen(path)); });
    QObject::connect(dialog, &QDialog::rejected, dialog, [chosen] { chosen.complete(Chosen()); });
    // A dialog that goes with its parent page answers nothing: that is a cancel.
    QObject::connect(dialog, &QObject::destroyed, [chosen] { chosen.complete(Chosen()); });
    // Not exec(): the display keeps running while the operator picks the file.
    dialog->open();
    co_return co_await chosen;
}
