#include "core/ui/inputbox.h"

#include "core/ui/app.h"

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

InputBox::InputBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName("InputBox");
    setWindowTitle("input");
    setModal(true);
    setFixedSize(320, 177);

    m_ok = new QPushButton("OK", this);
    m_ok->setObjectName("PushButton1");
    QFont buttonFont = m_ok->font();
    buttonFont.setPointSize(12);
    m_ok->setFont(buttonFont);
    m_ok->setGeometry(109, 138, 69, 20);
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &InputBox::PushButton1_Action);

    m_answerField = new QLineEdit(this);
    m_answerField->setObjectName("EF_respuesta");
    QFont fieldFont = m_answerField->font();
    fieldFont.setPointSize(12);
    m_answerField->setFont(fieldFont);
    m_answerField->setGeometry(24, 102, 259, 22);
    // A filter may be a long alternation pasted in; a line edit would
    // otherwise cut it at 32767 characters.
    m_answerField->setMaxLength(std::numeric_limits<int>::max());

    m_prompt = new QLabel("Label:", this);
    m_prompt->setObjectName("ST_prompt");
    // "Geneva" is a Mac font; the default sans-serif stands in at its size.
    QFont promptFont("Geneva", 9);
    promptFont.setStyleHint(QFont::SansSerif);
    m_prompt->setFont(promptFont);
    m_prompt->setGeometry(24, 27, 267, 57);
    m_prompt->setWordWrap(true);
    m_prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_prompt->setTextFormat(Qt::PlainText);

    setTabOrder(m_ok, m_answerField);
    m_answerField->setFocus();
}

QString InputBox::getInput(const QString& prompt)
{
    IsInitialized = true;
    m_prompt->setText(prompt);
    // Asked while the program quits (a second box of the same command),
    // the box does not come up: no answer.
    if (App::quitting())
        return answer;
    m_answerField->setFocus();
    exec();
    close();
    return answer;
}

void InputBox::PushButton1_Action()
{
    answer = m_answerField->text();
    accept();
}

void InputBox::reject()
{
    // Quit closes every window: the box goes too, without an answer.
    if (App::quitting())
        QDialog::reject();
}

void InputBox::changeEvent(QEvent* event)
{
    // A box shown other than through getInput has no prompt and no caller:
    // it closes itself as soon as it becomes active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !IsInitialized)
        done(QDialog::Rejected);
    QDialog::changeEvent(event);
}
