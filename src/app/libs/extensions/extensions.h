#pragma once

#include <QMarginsF>
#include <QString>
#include <functional>

class QWidget;

// Sizes in units of the reference screen: a gap of 20 is ext::w(20), a font of 24 is ext::f(24).
namespace ext {
double w(double value);
double h(double value);
double f(double value);

// Insets with left and right w(x), top and bottom h(x).
QMarginsF allDynamic(double value);

// The text in upper case when the brand design writes texts in capitals by default.
QString toUpperCaseIfDefault(const QString& text);
// The design service installs the answer to "capitals by default?"; until then texts are upper case.
void setDefaultUpperCaseProvider(std::function<bool()> provider);

// Redraws a view only while it is shown; the change, if any, runs first.
void redrawIfMounted(QWidget* view, const std::function<void()>& change = {});
} // namespace ext
