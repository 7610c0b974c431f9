#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// A small modal dialog that shows a prompt and returns the line the user
// typed. OK (or Return) is the only way out: no close box, no Cancel.
class InputBox : public QDialog {
    Q_OBJECT
public:
    explicit InputBox(QWidget* parent = nullptr);

    bool IsInitialized = false;
    QString answer;

    QPushButton* PushButton1() const { return m_ok; }
    QLineEdit* EF_respuesta() const { return m_answerField; }
    QLabel* ST_prompt() const { return m_prompt; }

    // Shows the prompt modally and returns the text of the answer field as it
    // was when OK was pressed, unchecked and untrimmed; empty when the dialog
    // ended any other way.
    QString getInput(const QString& prompt);

    // Escape and the window manager's close request end the box the way
    // Cancel would; the box has no Cancel, so they do nothing. Only Quit
    // (and a termination signal) closes it, with no answer.
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void PushButton1_Action();

    QPushButton* m_ok = nullptr;
    QLineEdit* m_answerField = nullptr;
    QLabel* m_prompt = nullptr;
};
