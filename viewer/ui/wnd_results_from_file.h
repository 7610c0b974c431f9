#pragma once

#include "results/ui/resultwindow.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;

// The saved-database viewer: a result window over a results database that
// an earlier search left in a file. It asks for the file when it opens and
// works on that file where it lies (reports leave tempo_table in it, clones
// add columns to its table1). Every use of File > "Open an SQLite Database
// ..." makes a new one; several can be open at once, each with its own
// connection.
class wnd_results_from_file : public ResultWindow {
    Q_OBJECT
public:
    wnd_results_from_file();
    ~wnd_results_from_file() override;

    // Hands the main window its File > "Open an SQLite Database ..." opener.
    // Once, at start-up.
    static void install();

    // The sender address the e-mail field starts with.
    static const char* defaultSender();

    QPushButton* PushButton2 = nullptr; // "Get reports"
    QCheckBox* cb_kwiksnotags = nullptr;
    QLabel* StaticText1 = nullptr;
    QPushButton* PushButton1 = nullptr;          // "Execute SQL" (the shared pb_executesql)
    QPushButton* pb_wnd_clone_field11 = nullptr; // "Clone and Alter Field"
    // "Clone Field" is the shared pb_wnd_clone_field; its object name here
    // is pb_wnd_clone_field1.

    void PushButton2_Action(); // "Get reports"
    void PushButton1_Action() { executeSQLField(); }
    void PushButton3_Action(); // "Send"
    void PushButton4_Action() { mysqlDumpCommand(); }
    void pb_wnd_clone_field1_Action() { cloneFieldCommand(); }

    void lb_1_CellClick(int row);
    void lb_1_KeyDown(int key);

    void SMTPSocket1_ConnectionEstablished();
    void SMTPSocket1_MessageSent();
    void SMTPSocket1_MailSent();
    void SMTPSocket1_SendFailed(const QString& reason);

    bool _OperationsGetAllKWICs_Action() override;
    bool _FileSendAllKWICstoFile_Action() override;

    // The file this window opened; empty when none was chosen.
    QString fileName() const { return m_fileName; }

    // The file may come from an older version or another program, whose
    // text is in a corpus encoding: what is not UTF-8 is read in the
    // encoding of the settings.
    std::optional<Encoding> olderTextEncoding() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void getKwic(int row) override;
    std::string returnKwic(int row);
    const char* sqlFailureText() const override;

private:
    void Event_Open();

    struct SentHeader {
        std::string from, to, subject;
    };
    // What each queued message carried, for the progress lines.
    std::deque<SentHeader> m_sending;
    QString m_fileName;
};
