#pragma once

#include <QApplication>

// The application object. An exception escaping an event handler (a view's paint or layout, a
// timer, a network answer) is logged as an unhandled error instead of ending the process.
class GuestApplication : public QApplication {
public:
    GuestApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
