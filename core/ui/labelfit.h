#pragma once

class QLabel;
class QString;

// The windows were laid out for another platform's font. A label keeps the
// box it was laid out with unless the font here sets its text wider than
// that box (taller, for a label that wraps): then it grows to its text, to
// the right (to the left when it is right-aligned; downwards when it wraps),
// so that no caption or figure is cut, and comes to lie above a neighbour it
// now reaches. It never shrinks.
void fitLabelToText(QLabel* label);

// Sets a label's text and fits the label to it: for texts that change while
// the window is open ("Matches = 94270").
void setLabelText(QLabel* label, const QString& text);
