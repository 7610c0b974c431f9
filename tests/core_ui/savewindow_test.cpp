// File > Save Window Contents of the message window.

#include "support.h"

#include "core/ui/filedialogs.h"
#include "core/ui/mymodule.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

using namespace coreUiTest;

namespace {

// The save chooser is a stub shared by the whole program, so TearDown clears it; otherwise a later
// test would get this test's answer instead of a dialog.
class SaveWindowTest : public ::testing::Test {
protected:
    void SetUp() override { closeMessageWindow(); }
    void TearDown() override
    {
        fileDialogs::setSaveChooser(nullptr);
        closeMessageWindow();
    }
    // Gets one entry each time the chooser is asked, holding the name it was offered, so a test
    // can count the dialogs and check the suggested name.
    QStringList suggestions;
    void answerSaveWith(const QString& path)
    {
        // Answers the dialog with no user: the given path is taken as chosen, and an empty QString
        // counts as Cancel.
        fileDialogs::setSaveChooser([this, path](const QString& suggested) {
            suggestions << suggested;
            return path;
        });
    }
};

} // namespace

TEST_F(SaveWindowTest, WritesTheWindowTextUnchangedAndOneLineEnd)
{
    const QString path = freshFolder("save") + "/log.txt";
    {
        // A longer old file under the same name shows the save truncates; any leftover bytes would
        // break the exact comparison below.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older and much longer file of that name");
    }
    myModule::output("first");
    myModule::output("caf\xC3\xA9");
    wnd_messaging* window = wnd_messaging::existing();
    // Typed text keeps its "\n" and the "\r" line starts stay as they are, so the file holds the
    // window text byte for byte (UTF-8 for é) with one "\n" added at the end.
    window->EditField1()->appendText("\ntyped");

    answerSaveWith(path);
    window->FileSaveWindowContents()->trigger();

    EXPECT_EQ(suggestions, QStringList{"*.txt"});
    EXPECT_EQ(readAll(path), QByteArray("\rfirst\rcaf\xC3\xA9\ntyped\n"));
}

TEST_F(SaveWindowTest, CancelWritesNothingAndSaysNothing)
{
    myModule::output("text");
    answerSaveWith(QString());
    wnd_messaging::existing()->FileSaveWindowContents()->trigger();
    EXPECT_EQ(suggestions.size(), 1);
    EXPECT_EQ(messageWindowText(), "\rtext");
}

TEST_F(SaveWindowTest, AFolderThatTakesNoFileGivesAMessageLine)
{
    myModule::output("text");
    const QString path = freshFolder("save") + "/no such folder/log.txt";
    answerSaveWith(path);
    wnd_messaging::existing()->FileSaveWindowContents()->trigger();

    const QString text = messageWindowText();
    ASSERT_TRUE(text.startsWith("\rtext\r")) << text.toStdString();
    // Drops the 6 characters of "\rtext\r", leaving only the report line.
    const QString line = text.mid(6);
    EXPECT_TRUE(line.startsWith("Could not save the window contents to " + path + ": ")) << line.toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SaveWindowTest, AnUnwritableFolderGivesOneMessageLineAndTheLogStays)
{
    const QString base = freshFolder("unwritable");
    struct Case {
        const char* what;
        QString path;
        // Returns false when the file system cannot be made to refuse this user, and that case is
        // then skipped.
        std::function<bool()> prepare; // false: this user cannot be kept out
    } cases[] = {
        {"a file where the folder should be", base + "/plain/log.txt",
         [&] {
             QFile file(base + "/plain");
             return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
         }},
        {"a folder without write permission", base + "/locked/log.txt",
         [&] {
             QDir().mkpath(base + "/locked");
             // Owner may read and enter but not write, so creating log.txt inside it must fail.
             QFile::setPermissions(base + "/locked", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
             // Root writes anyway: then the case cannot be shown here.
             QFile probe(base + "/locked/probe");
             // The probe got written, so this user ignores permissions (root); it is removed and
             // the case is skipped.
             if (probe.open(QIODevice::WriteOnly)) {
                 probe.remove();
                 return false;
             }
             return true;
         }},
        {"the name of a folder", base, [] { return true; }},
    };
    for (const auto& c : cases) {
        // A fresh window for each case, so its text is "\rkept\r<report>" and splitting on '\r'
        // gives exactly "", "kept" and the report; a fourth item would mean more than one report.
        closeMessageWindow();
        if (!c.prepare()) {
            std::cout << "[ skipped ] " << c.what << ": this user may write anywhere\n";
            continue;
        }
        myModule::output("kept");
        answerSaveWith(c.path);
        wnd_messaging::existing()->FileSaveWindowContents()->trigger();
        const QStringList lines = messageWindowText().split('\r');
        ASSERT_EQ(lines.size(), 3) << c.what << ": " << messageWindowText().toStdString();
        EXPECT_EQ(lines[1], "kept") << c.what;
        EXPECT_TRUE(lines[2].startsWith("Could not save the window contents to " + c.path + ": "))
            << c.what << ": " << lines[2].toStdString();
        // Longer than the prefix alone means a reason follows the colon.
        EXPECT_GT(lines[2].size(), QString("Could not save the window contents to " + c.path + ": ").size())
            << c.what << ": the reason is given";
    }
    // The locked folder gets its owner's write permission back; without it, the entries inside it
    // could not be removed.
    QFile::setPermissions(base + "/locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(SaveWindowTest, CtrlSInTheMessageWindowSaves)
{
    const QString path = freshFolder("save") + "/shortcut.txt";
    myModule::output("by key");
    wnd_messaging* window = wnd_messaging::existing();
    // The window is made active and the text area focused so the Ctrl+S key event is delivered to
    // this window's shortcut.
    window->activateWindow();
    QApplication::setActiveWindow(window);
    window->EditField1()->setFocus();
    answerSaveWith(path);
    QTest::keyClick(window->EditField1(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readAll(path), QByteArray("\rby key\n"));
}

TEST_F(SaveWindowTest, AReadOnlyFileIsKeptAndALinkIsWrittenThrough)
{
    const QString folder = freshFolder("save-safe");
    const QString readOnly = folder + "/kept.txt";
    {
        QFile old(readOnly);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the user's own notes");
    }
    // Read-only for everyone; the save must refuse the file instead of replacing it.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    myModule::output("new text");
    answerSaveWith(readOnly);
    wnd_messaging::existing()->FileSaveWindowContents()->trigger();
    // The report ends with the reason "<path> is read-only", and the next check shows the user's
    // bytes left untouched.
    EXPECT_TRUE(messageWindowText().endsWith("\rCould not save the window contents to " + readOnly + ": " + readOnly
                                             + " is read-only"))
        << messageWindowText().toStdString();
    EXPECT_EQ(readAll(readOnly), QByteArray("the user's own notes"));

    const QString target = folder + "/target.txt";
    const QString link = folder + "/link.txt";
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    }
    // A symbolic link to an empty file: the save writes through it to the target, and the link
    // itself is still a link afterwards.
    ASSERT_TRUE(QFile::link(target, link));
    // Closed so the next window's text is only "\rthrough" and the target gets exactly that plus
    // "\n".
    closeMessageWindow();
    myModule::output("through");
    answerSaveWith(link);
    wnd_messaging::existing()->FileSaveWindowContents()->trigger();
    EXPECT_EQ(readAll(target), QByteArray("\rthrough\n"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}
