#pragma once

#include "app/libs/zorvan_core/models/text_style.h"

#include <QColor>

// What the two identity cards (the known guest's and the anonymous one) paint with under the
// design in force.
struct IdentityCardStyle {
    QColor cardColor;
    double cardRadius = 10;
    QColor textColor;
    QColor labelColor;      // the small labels: the text colour, fainter
    QColor highlightColor;  // the numbers in the anonymous loyalty text
    TextStyle labelStyle;   // the small labels
    TextStyle valueStyle;   // the name, the balance and the paragraphs under them
    TextStyle loyaltyStyle; // the anonymous loyalty text
    double dividerThickness = 1;

    static IdentityCardStyle current();
};
