#pragma once

#include <QString>

class QFileDialog;
class QWidget;

// Works the platform's save dialog as an operator does.
namespace test {

// The save dialog shown over the window; none when none appears within the time.
QFileDialog* awaitSaveDialog(QWidget* window, int timeoutMs = 5000);
// The name the dialog offers before anything is typed.
QString proposedFileName(QFileDialog* dialog);
// Chooses the path and presses Save, answering the dialog's question whether to replace an
// existing file with `replace`. The question's text; empty when none was asked.
QString saveAs(QFileDialog* dialog, const QString& path, bool replace = false);

} // namespace test
