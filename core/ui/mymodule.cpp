/*
 * Keeps the module-wide state in function-local statics (the message channel, the search-log
 * holder, the search folder) and writes text into widgets. The writers turn a TextValue into its
 * display form and choose a branch by the widget's class. When no branch fits or a step throws,
 * reportDisplayFailure posts an ERR10x line through the same channel, but only when its guard
 * allows it. TextEditAppend streams a long text into a TextArea piece by piece; for any other
 * control it gathers the pieces and appends them in finish.
 */
#include "core/ui/mymodule.h"

#include "core/messagetext.h"
#include "core/searchlog.h"
#include "core/safesave.h"
#include "core/tempfolder.h"
#include "core/ui/filedialogs.h"
#include "core/ui/inputbox.h"
#include "core/ui/mainaccess.h"
#include "core/ui/messagingclass.h"
#include "core/ui/textarea.h"
#include "core/ui/uihost.h"
#include "core/ui/uithread.h"
#include "core/ui/wnd_messaging.h"

#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <optional>

namespace {

// Owns the channel: m() creates it on first use and replaceM moves it out. A reference from m()
// therefore names an object that lives only until the next replaceM.
std::unique_ptr<MessagingClass>& channel()
{
    static std::unique_ptr<MessagingClass> instance;
    return instance;
}

// TextArea is tried before the Qt classes, so its own setText is used. A null or unsupported
// target returns false, and the caller reports that.
bool setTextOf(QWidget* target, const QString& text)
{
    if (auto* area = qobject_cast<TextArea*>(target))
        area->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(target))
        plain->setPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(target))
        rich->setPlainText(text);
    else if (auto* line = qobject_cast<QLineEdit*>(target))
        line->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(target))
        label->setText(text);
    else
        return false;
    return true;
}

// Documents are appended through a new cursor at the end, which leaves the user's cursor and
// selection alone. QLabel has no branch here, unlike setTextOf, so appending to a label gives
// ERR104.
bool appendTo(QWidget* target, const QString& text)
{
    if (auto* area = qobject_cast<TextArea*>(target)) {
        area->appendText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(target)) {
        QTextCursor end(plain->document());
        end.movePosition(QTextCursor::End);
        end.insertText(text);
    } else if (auto* rich = qobject_cast<QTextEdit*>(target)) {
        QTextCursor end(rich->document());
        end.movePosition(QTextCursor::End);
        end.insertText(text);
    } else if (auto* line = qobject_cast<QLineEdit*>(target)) {
        line->setText(line->text() + text);
    } else {
        return false;
    }
    return true;
}

} // namespace

namespace myModule {

void initializeMyModule()
{
    // The channel comes first, so the failure line below has somewhere to go. The holder's db is
    // reset before a new log is made, so when no temporary folder can be had the holder stays
    // empty.
    m();
    db_searchlog().db.reset();
    UiRunHost host;
    std::string error;
    if (tempFolder::path(&error).empty()) {
        output("Search log not created");
        return;
    }
    searchLog::create(db_searchlog(), tempFolder::file("db_searchlog"), host);
}

MessagingClass& m()
{
    auto& instance = channel();
    if (!instance)
        instance = std::make_unique<MessagingClass>();
    return *instance;
}

// The old channel may be null if m() was never called. Passing null makes the next m() build a
// default channel.
std::unique_ptr<MessagingClass> replaceM(std::unique_ptr<MessagingClass> replacement)
{
    std::unique_ptr<MessagingClass> old = std::move(channel());
    channel() = std::move(replacement);
    return old;
}

class_db& db_searchlog()
{
    static class_db holder;
    return holder;
}

std::string& searchFolder()
{
    static std::string folder;
    return folder;
}

void output(const std::string& text)
{
    QCoreApplication* app = QCoreApplication::instance();
    // With no QCoreApplication, the call runs on the current thread.
    if (app && QThread::currentThread() != app->thread()) {
        onUiThread([&] { output(text); });
        return;
    }
    // When put throws, a second put writes a fixed line. That one is outside the try, so if it
    // throws too the exception leaves output.
    try {
        m().put(text);
    } catch (...) {
        m().put("Err writing data");
    }
}

void outputUtf8(const QString& text)
{
    output(text.toStdString());
}

std::string getInputBox(const std::string& prompt)
{
    InputBox box;
    return box.getInput(QString::fromStdString(prompt)).toStdString();
}

TextValue convertEncodingPrefs(const TextValue& text)
{
    // The prefs are read through mainWindow() at every call, so a change to the settings applies
    // to the next text.
    return messageText::labelWithCode(text, mainWindow().self_prefs().str_pm_encoding);
}

void reportDisplayFailure(const char* report)
{
    const messageText::ReportGuard guard;
    if (!guard.mayReport())
        return;
    m().put(report);
}

// A failed conversion reports ERR101 and keeps the original label. A setting that then fails also
// reports ERR102, so one call can give two reports.
void writeToTextEdit(const TextValue& text, QWidget* target, bool convert)
{
    TextValue shown = text;
    if (convert) {
        try {
            shown = convertEncodingPrefs(text);
        } catch (...) {
            reportDisplayFailure(messageText::kErr101);
            shown = text;
        }
    }
    bool done = false;
    try {
        done = setTextOf(target, QString::fromStdString(messageText::displayForm(shown)));
    } catch (...) {
        done = false;
    }
    if (!done)
        reportDisplayFailure(messageText::kErr102);
}

void writeToTextEdit(const std::string& text, QWidget* target, bool convert)
{
    // The bytes carry Encoding::None; only convert replaces that with the encoding the settings
    // name.
    writeToTextEdit(TextValue(text, Encoding::None), target, convert);
}

void appendToTextEdit(const TextValue& text, QWidget* target)
{
    bool done = false;
    try {
        // A throw from the conversion or from the control ends in the same ERR104 as a target that
        // is not supported.
        done = appendTo(target, QString::fromStdString(messageText::appendForm(text)));
    } catch (...) {
        done = false;
    }
    if (!done)
        reportDisplayFailure(messageText::kErr104);
}

void appendToTextEdit(const std::string& text, QWidget* target)
{
    // Labelled UTF-8, unlike the std::string writeToTextEdit, because appended strings are the
    // program's own text.
    appendToTextEdit(TextValue(text, Encoding::Utf8), target);
}

// appending is set only for a TextArea target, and whole is used only otherwise. crWritten puts
// one CR in front of the first piece only. failed drops later pieces, and finished makes a second
// finish (the destructor's) do nothing.
struct TextEditAppend::State {
    QWidget* target = nullptr;
    std::optional<TextArea::Appending> appending;
    std::string whole; // for controls other than a TextArea
    bool started = false;
    bool crWritten = false;
    bool failed = false;
    bool finished = false;
};

TextEditAppend::TextEditAppend(QWidget* target) : m(std::make_unique<State>())
{
    m->target = target;
}

TextEditAppend::~TextEditAppend()
{
    finish();
}

void TextEditAppend::add(const std::string& piece)
{
    // The target's class is checked at each add. For other controls the raw bytes are joined and
    // converted once in finish.
    auto* area = qobject_cast<TextArea*>(m->target);
    if (!area) {
        m->whole += piece;
        m->started = true;
        return;
    }
    if (!m->started) {
        m->started = true;
        m->appending.emplace(*area);
    }
    // After a failure, started stays true, so finish still runs and reports.
    if (m->failed)
        return;
    try {
        // The pieces are cut before a CR, which no byte of a UTF-8
        // character contains, so they convert as the whole would; ASCII,
        // most of a corpus, needs no conversion.
        const bool ascii = std::all_of(piece.begin(), piece.end(), [](char c) { return (c & 0x80) == 0; });
        // "abc" has no byte of 0x80 or above and goes straight through fromLatin1. UTF-8 "é" (0xC3
        // 0xA9) has the high bit set, so it goes through toUtf8.
        QString text = ascii ? QString::fromLatin1(piece.data(), static_cast<qsizetype>(piece.size()))
                             : QString::fromStdString(toUtf8(piece, Encoding::Utf8));
        if (!m->crWritten)
            text.prepend(QChar(u'\r'));
        m->crWritten = true;
        m->appending->add(std::move(text));
    } catch (...) {
        m->failed = true;
    }
}

void TextEditAppend::finish()
{
    // Runs once, and not at all when no piece came in.
    if (m->finished || !m->started)
        return;
    m->finished = true;
    if (!m->appending) {
        // appendToTextEdit adds the CR and makes its own report.
        appendToTextEdit(m->whole, m->target);
        return;
    }
    m->appending->finish(!m->failed);
    if (m->failed)
        reportDisplayFailure(messageText::kErr104);
}

// One '\n' follows the UTF-8 bytes. QFile::encodeName gives the path in the file system's local
// bytes, and error may be null.
bool writeTextFile(const QString& path, const QString& text, QString* error)
{
    QByteArray bytes = text.toUtf8();
    bytes += '\n';
    std::string why;
    if (!safeSave::saveBytes(QFile::encodeName(path).toStdString(), std::string_view(bytes.constData(), bytes.size()),
                             &why)) {
        if (error)
            *error = QString::fromLocal8Bit(why.c_str());
        return false;
    }
    return true;
}

void saveTextToFile(const QString& text)
{
    // The open message window, if there is one, is the dialog's parent; existing() does not create
    // one. An empty path means the user cancelled.
    const QString path = fileDialogs::chooseSaveFile(wnd_messaging::existing(), "*.txt", "Save Window Contents");
    if (path.isEmpty())
        return;
    QString error;
    if (!writeTextFile(path, text, &error))
        outputUtf8("Could not save the window contents to " + path + ": " + error);
}

} // namespace myModule
