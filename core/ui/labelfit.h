#pragma once

class QLabel;
class QRect;
class QString;
class QTabWidget;
class QWidget;

// The windows were laid out for another platform's font. A label keeps the
// box it was laid out with unless the font here sets its text wider or
// taller than that box: then it grows to its text, to the right (to the left
// when it is right-aligned; downwards when it wraps) and about the middle of
// its lines (as they are aligned), so that no caption or figure is cut, and
// comes to lie above a neighbour it now reaches. It never shrinks.
void fitLabelToText(QLabel* label);

// Sets a label's text and fits the label to it: for texts that change while
// the window is open ("Matches = 94270").
void setLabelText(QLabel* label, const QString& text);

// Fits a caption to its text as fitLabelToText does, but keeps it clear of
// the control it names on its right ("SMTP server:" before its field): where
// growing to the right would reach that control, the caption grows to the
// left instead, keeping the gap it was laid out with.
void fitLabelBeside(QLabel* label, const QWidget* named);

// Moves a label as little as it takes for its box to lie within area (in
// the coordinates of the label's parent): a caption laid out across the edge
// of the panel it stands on comes to stand wholly on it.
void keepLabelWithin(QLabel* label, const QRect& area);

// Where the controls of a tab panel's pages stand, inside its border and
// below its tabs, in the coordinates of in. The panel lays its pages out
// once it is shown; before that the area is not known yet.
QRect tabPageArea(const QTabWidget* panel, const QWidget* in);
