#pragma once

#include "core/dbmodule.h"
#include "core/textvalue.h"

#include <memory>
#include <string>

class MessagingClass;
class QString;
class QWidget;

// Module-level state and functions of the program. UI thread only, except
// output(), which carries itself to the UI thread: runs reach the rest
// through a RunHost.
namespace myModule {

// Creates the module state: the message channel, the search-log holder and
// a new, empty search log in the temporary folder ("Search log not created"
// when it cannot be made). The run objects live with the runs (engine/ui).
void initializeMyModule();

MessagingClass& m();
class_db& db_searchlog();
std::string& searchFolder();

// One message for the message window, UTF-8 like every text inside the
// program (corpus bytes are converted where they are read); writes "Err
// writing data" when that fails. Callable from any thread.
void output(const std::string& text);
void outputUtf8(const QString& text);

// A modal input box with the prompt (UTF-8); the text typed when OK was
// pressed, exactly as typed (UTF-8).
std::string getInputBox(const std::string& prompt);

// Corpus bytes labelled with the encoding the settings name
// (str_pm_encoding). Only the label changes. Reads the settings record at
// every call.
TextValue convertEncodingPrefs(const TextValue& text);

// Replaces the whole text of a text control (TextArea, QPlainTextEdit,
// QTextEdit, QLineEdit, QLabel). With convert the text is corpus bytes and
// is first labelled by convertEncodingPrefs (ERR101 when that fails); then
// it is converted into UTF-8, a byte that does not convert showing as
// U+FFFD, and set (ERR102 when there is no control or setting it fails; the
// control keeps its text). Unlabelled bytes (std::string) read as UTF-8
// unless convert applies the setting.
void writeToTextEdit(const TextValue& text, QWidget* target, bool convert);
void writeToTextEdit(const std::string& text, QWidget* target, bool convert);

// Puts a CR in front of the text, converts it into UTF-8 from its label
// (a std::string is the program's own UTF-8: a message, a KWIC block) with
// U+FFFD for a byte that does not convert, and appends it to the control
// (ERR104 when there is no control or appending fails; the control keeps
// its text).
void appendToTextEdit(const TextValue& text, QWidget* target);
void appendToTextEdit(const std::string& text, QWidget* target);

// appendToTextEdit for a long text that arrives in pieces, each cut before
// a CR: the control receives the pieces put together, as one change, with
// the same reports, but the whole text is never held as a whole in bytes,
// UTF-8 and display form at once. Nothing happens without a piece.
class TextEditAppend {
public:
    explicit TextEditAppend(QWidget* target);
    ~TextEditAppend();
    TextEditAppend(const TextEditAppend&) = delete;
    TextEditAppend& operator=(const TextEditAppend&) = delete;
    void add(const std::string& piece);
    // Announces the change, or takes every piece out again and reports
    // ERR104 when the control could not take one.
    void finish();

private:
    struct State;
    std::unique_ptr<State> m;
};

// Writes one of the ERR10x reports with MessagingClass::put. A report
// that arises while another report is being written is dropped, so a
// message window that cannot display ends the chain after one report.
void reportDisplayFailure(const char* report);

// Lets the user name a file (suggested "*.txt") and writes the text to it,
// unchanged (UTF-8), followed by one "\n". Cancel writes nothing; a file
// that cannot be written gives a line in the message window.
void saveTextToFile(const QString& text);
// The same without the dialog: false, with the reason, when the file could
// not be written.
bool writeTextFile(const QString& path, const QString& text, QString* error);

// Puts another channel in place of the current one and returns the old one
// (tests).
std::unique_ptr<MessagingClass> replaceM(std::unique_ptr<MessagingClass> channel);

} // namespace myModule
