#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QLabel;

// The about box: the product text and a contact line that opens a new
// e-mail. At most one exists; every About command shows the same one.
class wnd_about : public QWidget {
    Q_OBJECT
public:
    // The open about window; a new one, shown at once, when none is open.
    static wnd_about* instance();
    // The About command: the one about window, visible and in front.
    static void showAbout();

    static QString contactAddress();
    // The about text, lines separated by CR.
    static QString aboutText();

    QLabel* StaticText1() const { return m_label1; }
    QLabel* StaticText2() const { return m_label2; }
    QLabel* StaticText3() const { return m_label3; }

    // A click on the contact line: a new e-mail to the contact address,
    // through the desktop's opener; a failure to start it is said in the
    // message window.
    void StaticText2_MouseDown();
    // That opener, as an argument vector to which the "mailto:" address is
    // added ("xdg-open"); tests replace it.
    static std::vector<std::string>& mailOpener();

protected:
    wnd_about();
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_label3 = nullptr;
};
