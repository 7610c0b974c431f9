/*
 * Builds the two clone dialogs at fixed pixel places below the general menu bar and runs them
 * modally. Each getInput marks the dialog as asked, shows the prompt and waits through showModally
 * for OK; it then reads the controls in tab order and joins them by TAB, while any other way out
 * throws before anything is read. changeEvent closes a dialog that comes to the front before
 * getInput has run. Activating the column popup moves the focus onward, and in the alter dialog it
 * also copies the column name into the new-name field.
 */
#include "settings/ui/fielddialogs.h"

#include "core/ui/labelfit.h"
#include "core/ui/menubars.h"
#include "core/ui/windowtitle.h"
#include "settings/fieldanswer.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>
#include <stdexcept>

namespace {

// Pixel size, not points, so the caption keeps its size inside its fixed box at any screen
// resolution.
QFont dialogFont(int size)
{
    QFont font;
    font.setPixelSize(size);
    return font;
}

template <typename Control>
Control* placeInDialog(Control* control, int size, int left, int top, int width, int height)
{
    // A size of 0 keeps the control's own font; the column popups are placed that way.
    if (size > 0)
        control->setFont(dialogFont(size));
    control->setGeometry(left, top, width, height);
    return control;
}

QLabel* dialogLabel(QWidget* parent, const char* caption, int left, int top, int width, int height)
{
    auto* l = placeInDialog(new QLabel(QString::fromUtf8(caption), parent), 11, left, top, width, height);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fitLabelToText(l);
    return l;
}

QLineEdit* dialogField(QWidget* parent, const char* text, int left, int top, int width, int height)
{
    // Text fields use size 13, labels 11.
    auto* field = placeInDialog(new QLineEdit(QString::fromUtf8(text), parent), 13, left, top, width, height);
    // A pattern or replacement may be long; the field's own limit would cut
    // it short without a word.
    field->setMaxLength(std::numeric_limits<int>::max());
    return field;
}

// The window with the general menu bar on top and, below it, the content
// area in which the controls stand at their fixed places.
QWidget* setUpDialog(QDialog* dialog, int height)
{
    setShownWindowTitle(dialog, QStringLiteral("Clone a field"));
    // Title, close box and min/max buttons; the close box is one of the ways out that make
    // showModally throw.
    dialog->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::WindowMinMaxButtonsHint);
    auto* layout = new QVBoxLayout(dialog);
    // No margins or spacing, so the content area starts right under the bar and the controls'
    // coordinates count from its top-left corner.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QMenuBar(dialog);
    MenuBar_gen(bar);
    layout->setMenuBar(bar);
    auto* content = new QWidget(dialog);
    layout->addWidget(content);
    dialog->setMinimumSize(64, 64);
    dialog->setMaximumSize(32000, 32000);
    // The window gets the content height plus the bar's preferred height, so the content keeps all
    // of it: 192 px for the clone dialog, whose OK button ends at 152 + 20 = 172.
    dialog->resize(675, height + bar->sizeHint().height());
    content->resize(675, height);
    return content;
}

QPushButton* okButton(QDialog* dialog, QWidget* content, int left, int top)
{
    auto* button = placeInDialog(new QPushButton(QStringLiteral("OK"), content), 13, left, top, 69, 20);
    // As default button, OK is pressed by Enter in a text field.
    button->setDefault(true);
    button->setAutoDefault(true);
    // accept is the only way exec returns Accepted.
    QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
    return button;
}

std::string answerText(const QString& value)
{
    return value.toStdString();
}

// Shows the dialog until OK; a dialog closed any other way answers nothing.
void showModally(QDialog* dialog)
{
    // Escape or the close box end exec with Rejected; the dialog is closed and the throw leaves
    // getInput before it reads any control.
    if (dialog->exec() != QDialog::Accepted) {
        dialog->close();
        throw std::runtime_error("Clone a field: closed without OK; nothing was changed.");
    }
}

} // namespace

wnd_clone_field::wnd_clone_field(QWidget* parent) : QDialog(parent)
{
    QWidget* content = setUpDialog(this, 192);
    PushButton1 = okButton(this, content, 327, 152);
    ST_prompt = dialogLabel(content, "Label:", 43, 14, 611, 30);
    ST_prompt->setWordWrap(true);
    // The caller fills this popup after construction.
    pm_columns = placeInDialog(new QComboBox(content), 0, 43, 101, 298, 20);
    ef_columnname = dialogField(content, "", 428, 101, 226, 22);
    ST_prompt1 = dialogLabel(content, "New field:", 428, 75, 66, 22);

    // Tab runs popup, new name, OK.
    setTabOrder(pm_columns, ef_columnname);
    setTabOrder(ef_columnname, PushButton1);
    // activated is raised only by a user's choice, so the caller's adding of headings moves no
    // focus.
    connect(pm_columns, &QComboBox::activated, this, [this] { pm_columns_Change(); });
}

std::string wnd_clone_field::getInput(const std::string& prompt)
{
    // Set before the dialog shows, so the activation it gets when shown does not close it in
    // changeEvent.
    isinitialized = true;
    ST_prompt->setText(QString::fromStdString(prompt));
    showModally(this);
    // Source column first, then new name, the order the clone code splits them in.
    const std::string answer =
        joinFieldAnswer({answerText(pm_columns->currentText()), answerText(ef_columnname->text())});
    // The values are read while the dialog is still open; closing comes last.
    close();
    return answer;
}

void wnd_clone_field::pm_columns_Change()
{
    ef_columnname->setFocus(Qt::OtherFocusReason);
}

// A dialog that a caller made but never asked (it failed before getInput)
// goes away the first time it comes to the front.
void wnd_clone_field::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Only the change that leaves this window active counts; a dialog whose getInput has run stays
    // open.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !isinitialized)
        close();
}

wnd_add_field::wnd_add_field(QWidget* parent) : QDialog(parent)
{
    // Taller content for the two extra rows of pattern and replacement; OK ends at 294.
    QWidget* content = setUpDialog(this, 308);
    PushButton1 = okButton(this, content, 324, 274);
    // The designed pattern captures the whole value and the designed replacement names its first
    // group.
    ef_target = dialogField(content, "(.*)", 43, 176, 611, 22);
    ST_prompt = dialogLabel(content, "Label:", 43, 14, 611, 30);
    ST_prompt->setWordWrap(true);
    ef_replacement = dialogField(content, "$1", 43, 233, 611, 22);
    pm_columns = placeInDialog(new QComboBox(content), 0, 43, 101, 298, 20);
    ef_columnname = dialogField(content, "", 428, 101, 226, 22);
    ST_prompt1 = dialogLabel(content, "New field:", 428, 75, 66, 22);
    ST_prompt11 = dialogLabel(content, "Search pattern (regex):", 43, 143, 115, 22);
    ST_prompt112 = dialogLabel(content, "Replacement pattern (regex):", 43, 210, 140, 22);

    // Tab runs popup, new name, pattern, replacement, OK.
    setTabOrder(pm_columns, ef_columnname);
    setTabOrder(ef_columnname, ef_target);
    setTabOrder(ef_target, ef_replacement);
    setTabOrder(ef_replacement, PushButton1);
    connect(pm_columns, &QComboBox::activated, this, [this] { pm_columns_Change(); });
}

std::string wnd_add_field::getInput(const std::string& prompt)
{
    isinitialized = true;
    ST_prompt->setText(QString::fromStdString(prompt));
    showModally(this);
    const std::string answer =
        joinFieldAnswer({answerText(pm_columns->currentText()), answerText(ef_columnname->text()),
                         answerText(ef_target->text()), answerText(ef_replacement->text())});
    close();
    return answer;
}

// Choosing a column proposes rewriting it in place; a name typed afterwards
// asks for a new column instead.
void wnd_add_field::pm_columns_Change()
{
    // Replaces whatever name was typed before the column was chosen.
    ef_columnname->setText(pm_columns->currentText());
    ef_target->setFocus(Qt::OtherFocusReason);
}

void wnd_add_field::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // As in wnd_clone_field: a dialog never asked closes when it first becomes active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !isinitialized)
        close();
}
