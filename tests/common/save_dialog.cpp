#include "common/save_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace test {

QFileDialog* awaitSaveDialog(QWidget* window, int timeoutMs) {
    QFileDialog* shown = nullptr;
    // None found in time is answered by the null result.
    (void)QTest::qWaitFor(
        [&] {
            for (auto* dialog : window->findChildren<QFileDialog*>())
                if (dialog->isVisible())
                    shown = dialog;
            return shown != nullptr;
        },
        timeoutMs);
    return shown;
}

QString proposedFileName(QFileDialog* dialog) {
    const QStringList files = dialog->selectedFiles();
    return files.isEmpty() ? QString() : QFileInfo(files.first()).fileName();
}

QString saveAs(QFileDialog* dialog, const QString& path, bool replace) {
    dialog->selectFile(path);
    // The question is a modal box of its own, answered from the event loop it runs.
    QString question;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            question = box->text();
            poll.stop();
            box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
        }
    });
    poll.start();
    // Save, as its button does.
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    poll.stop();
    return question;
}

} // namespace test
