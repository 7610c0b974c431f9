// The input box, the about box and the save dialog.

#include "common/patience.h"
#include "common/titlebar.h"
#include "support.h"

#include "core/ui/filedialogs.h"
#include "core/ui/inputbox.h"
#include "core/ui/mymodule.h"
#include "core/ui/wnd_about.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace coreUiTest;

namespace {

// Types into the next input box and presses Return (or clicks OK); records
// the prompt and the field's text as the box came up.
struct InputBoxAnswer {
    // Filled in by the handler that arm() sets up, which runs inside the box's own modal loop, so
    // these fields hold values only after the getInputBox call that showed the box has returned.
    QString prompt;
    QString fieldAtStart;
    QSize size;
    QString title;
    // Read before any key is sent, so it tells whether the box was already on screen when the
    // handler ran.
    bool visibleWhenAnswered = false;

    // Call it before the call that opens the box: onNextModal hooks only the next modal widget, so
    // the handler runs once, for that one box. With clickOk false the answer is committed by
    // Return in the field, which the box must take as OK.
    void arm(const QString& typed, bool clickOk = false)
    {
        onNextModal([this, typed, clickOk](QWidget* modal) {
            // On failure ASSERT_NE returns from the handler only, so nothing is typed and the test
            // records the failure.
            auto* box = qobject_cast<InputBox*>(modal);
            ASSERT_NE(box, nullptr);
            prompt = box->ST_prompt()->text();
            // Read before typing: a box kept from an earlier call would still show that call's
            // answer here.
            fieldAtStart = box->EF_respuesta()->text();
            size = box->size();
            title = box->windowTitle();
            visibleWhenAnswered = box->isVisible();
            // QTest types ASCII only; other text is put in as an input method would.
            bool ascii = true;
            // A single character at code 128 or above, such as the accented case below, sends the
            // whole string through insert instead of key clicks.
            for (QChar c : typed)
                ascii = ascii && c.unicode() < 128;
            if (ascii)
                QTest::keyClicks(box->EF_respuesta(), typed);
            else
                box->EF_respuesta()->insert(typed);
            if (clickOk)
                QTest::mouseClick(box->PushButton1(), Qt::LeftButton);
            else
                QTest::keyClick(box->EF_respuesta(), Qt::Key_Return);
        });
    }
};

} // namespace

// Each case arms its own handler and makes its own call, so the empty fieldAtStart on every pass
// shows that a new box is built each time. The non-ASCII case expects the answer back as UTF-8
// bytes.
TEST(InputBoxTest, ReturnsExactlyWhatWasTypedAndEachCallStartsEmpty)
{
    struct Case {
        QString typed;
        bool clickOk;
        std::string expected;
    } cases[] = {
        {"", false, ""},                      // OK on an empty field
        {"  100  ", true, "  100  "},          // blanks kept
        {"\\w+ing", false, "\\w+ing"},
        {QString::fromUtf8("caf\u00E9"), false, "caf\xC3\xA9"},
    };
    for (const auto& c : cases) {
        InputBoxAnswer answer;
        answer.arm(c.typed, c.clickOk);
        const std::string result = myModule::getInputBox("How many words per file?");
        EXPECT_EQ(result, c.expected) << c.typed.toStdString();
        EXPECT_EQ(answer.fieldAtStart, "") << "a new box for every call";
        EXPECT_EQ(answer.prompt, "How many words per file?");
        EXPECT_TRUE(answer.visibleWhenAnswered);
        EXPECT_EQ(answer.size, QSize(320, 177));
        EXPECT_EQ(answer.title, "input");
    }
}

// The box is built without being shown. Geometry, fonts and focus order are checked as exact
// values, so any change to the form must be matched here.
TEST(InputBoxTest, HasNoCloseBoxAndOkIsTheDefaultButton)
{
    InputBox box;
    // With no close button, OK is the only way out, which the next test also checks against Escape
    // and close requests.
    EXPECT_FALSE(box.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(box.PushButton1()->isDefault());
    EXPECT_EQ(box.ST_prompt()->text(), "Label:");
    EXPECT_TRUE(box.ST_prompt()->wordWrap());
    EXPECT_EQ(box.answer, "");
    EXPECT_EQ(box.PushButton1()->geometry(), QRect(109, 138, 69, 20));
    EXPECT_EQ(box.EF_respuesta()->geometry(), QRect(24, 102, 259, 22));
    EXPECT_EQ(box.ST_prompt()->geometry(), QRect(24, 27, 267, 57));
    EXPECT_EQ(box.PushButton1()->text(), "OK");
    EXPECT_EQ(box.PushButton1()->font().pointSize(), 12);
    EXPECT_EQ(box.EF_respuesta()->font().pointSize(), 12);
    EXPECT_EQ(box.ST_prompt()->font().pointSize(), 9);
    EXPECT_EQ(box.PushButton1()->nextInFocusChain(), box.EF_respuesta()) << "OK first, then the answer field";
    EXPECT_EQ(box.minimumSize(), box.maximumSize()) << "not resizable";
    EXPECT_FALSE(box.windowFlags() & Qt::WindowMaximizeButtonHint);
}

// Every way of dismissing the box is tried inside the modal loop before it is answered.
// processEvents lets any queued close take effect before visibility is checked, and if any of them
// had closed the box, stillOpen would be false.
TEST(InputBoxTest, EscapeAndCloseRequestsLeaveItOpenUntilOk)
{
    bool stillOpen = false;
    onNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<InputBox*>(modal);
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box->EF_respuesta(), Qt::Key_Escape);
        QTest::keyClick(box, Qt::Key_Escape);
        box->close(); // what the window manager's close request does
        // A direct reject() is tried alongside the keys and the close request.
        box->reject();
        QCoreApplication::processEvents();
        stillOpen = box->isVisible() && QApplication::activeModalWidget() == box;
        QTest::keyClicks(box->EF_respuesta(), "12");
        QTest::mouseClick(box->PushButton1(), Qt::LeftButton);
    });
    EXPECT_EQ(myModule::getInputBox("How many words per file?"), "12");
    EXPECT_TRUE(stillOpen);
}

// QLineEdit caps text at 32767 characters by default, so these 40000 come back whole only if the
// box lifts that cap. They are inserted rather than typed so that the test stays quick.
TEST(InputBoxTest, ALongAnswerComesBackWhole)
{
    const QString pasted = QString(40000, QChar(u'w'));
    onNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<InputBox*>(modal);
        ASSERT_NE(box, nullptr);
        box->EF_respuesta()->insert(pasted);
        QTest::mouseClick(box->PushButton1(), Qt::LeftButton);
    });
    EXPECT_EQ(myModule::getInputBox("What is the regex filter?"), pasted.toStdString());
}

// A box shown directly, with no prompt from getInputBox, must close itself once activated. With
// WA_DeleteOnClose it may also be deleted, and the QPointer then reads null. The delete below runs
// only if the box still exists.
TEST(InputBoxTest, ABoxShownWithoutAPromptClosesItselfWhenActivated)
{
    QPointer<InputBox> box = new InputBox;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
    QApplication::setActiveWindow(box);
    QCoreApplication::processEvents();
    EXPECT_TRUE(box.isNull() || !box->isVisible());
    if (box)
        delete box.data();
}

namespace {

// Flushing the posted DeferredDelete events destroys a window scheduled for deletion now, so the
// next test's instance() builds a fresh one.
void closeAbout()
{
    wnd_about::instance()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// instance() both makes and shows the window, and while it is open it returns that same window.
TEST(AboutBoxTest, OneWindowUntilClosedThenAFreshOne)
{
    wnd_about* first = wnd_about::instance();
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(wnd_about::instance(), first);
    EXPECT_EQ(first->size(), QSize(502, 300));
    EXPECT_TRUE(uiTest::titleBarIsEmpty(first)) << uiTest::titleBarText(first).toStdString();

    first->close();
    wnd_about* second = wnd_about::instance();
    // Checked straight after close(), with no events processed, so instance() must forget the
    // window at close rather than when it is deleted.
    EXPECT_NE(second, first) << "closing drops the window at once";
    closeAbout();
}

TEST(AboutBoxTest, ShowsTheProductTextAndAMailLinkToTheContact)
{
    wnd_about* about = wnd_about::instance();
    EXPECT_EQ(about->StaticText1()->text(), "Direct all questions to:");
    EXPECT_EQ(about->StaticText2()->text(), wnd_about::contactAddress());
    EXPECT_EQ(about->StaticText2()->geometry(), QRect(180, 273, 205, 20));
    EXPECT_TRUE(about->StaticText2()->font().underline());
    EXPECT_EQ(about->StaticText1()->geometry(), QRect(20, 273, 148, 20));
    EXPECT_EQ(about->StaticText3()->geometry(), QRect(20, 14, 462, 247));
    EXPECT_EQ(about->StaticText2()->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(about->StaticText1()->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(about->StaticText3()->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(about->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(about->autoFillBackground());
    EXPECT_FALSE(about->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(about->minimumSize(), about->maximumSize()) << "not resizable";
    // aboutText() separates its lines with '\r' while the label uses '\n', so the label must map
    // one to the other, line for line.
    EXPECT_EQ(about->StaticText3()->text().split('\n'), wnd_about::aboutText().split('\r'));
    const QStringList lines = wnd_about::aboutText().split('\r');
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[0], "Tavelin");
    EXPECT_EQ(lines[2], "OS X Concordance package");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[3], "");
    // Year, author, town and state, and the transfer line: the project's own, no person's name.
    EXPECT_EQ(lines[4], "2024");
    EXPECT_EQ(lines[5], "The Tavelin Project");
    EXPECT_EQ(lines[6], "Burlington, Vermont");
    EXPECT_EQ(lines[7], "");
    EXPECT_TRUE(lines[8].contains("Tavelin Project")) << lines[8].toStdString();
    EXPECT_EQ(lines[9], "");
    EXPECT_TRUE(wnd_about::contactAddress().endsWith(".example")) << "a reserved domain, nobody's mailbox";
    EXPECT_EQ(lines[10], "Requirements:");
    EXPECT_EQ(lines[11], "Mac OS 10.6 or higher");
    EXPECT_EQ(lines[12], "Windows: XP and ActiveState's ");
    EXPECT_EQ(lines[13], " ActivePerl 5.8.8 MSWIN32-x86");

    // The click hands the address to the desktop's opener, started and let
    // be like every hand-off; without an opener the user reads whom to
    // write to.
    const QString note = freshFolder("mailopener") + "/opened";
    // The opener is a command vector to which the click adds the mailto URL. Here sh gets the URL
    // as $2 and the note path as $1, writes the URL to a .part file and renames it. The note
    // therefore appears only when complete, and the wait below never reads half a line.
    wnd_about::mailOpener() = {"sh", "-c", "printf '%s\\n' \"$2\" > \"$1.part\"; mv \"$1.part\" \"$1\"", "opener",
                               note.toStdString()};
    QTest::mouseClick(about->StaticText2(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(note); }, testSupport::kEventWaitMs));
    QFile opened(note);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(opened.readAll()), "mailto:" + wnd_about::contactAddress() + "\n");

    // Marks the message output from here on, so added() holds only what the next click reports.
    const uiTest::MessageMark mark;
    wnd_about::mailOpener() = {"/nonexistent/opener"};
    QTest::mouseClick(about->StaticText2(), Qt::LeftButton);
    // Reset right after the click and before any check, so the failing command does not stay set
    // for later tests.
    wnd_about::mailOpener() = {"xdg-open"};
    EXPECT_EQ(mark.added().trimmed(), "Could not start a new e-mail: /nonexistent/opener is not available on this "
                                      "system. Write to " + wnd_about::contactAddress());

    // The Enter event is sent by hand because no real pointer moves over the label. The hand
    // cursor belongs to the link label only, not to the whole window.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(about->StaticText2(), &enter);
    EXPECT_EQ(about->StaticText2()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(about->cursor().shape(), Qt::ArrowCursor);
    closeAbout();
}

// The handler reads the dialog while it is open. Only visible line edits are read, so any hidden
// ones the dialog holds cannot overwrite the suggested name.
TEST(SaveDialogTest, ShowsItsTitlePromptAndSuggestedNameAndReturnsTheChoice)
{
    const QString folder = QDir::tempPath();
    QString title, prompt, suggested;
    onNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        prompt = dialog->labelText(QFileDialog::FileName);
        const QList<QLineEdit*> fields = dialog->findChildren<QLineEdit*>();
        for (QLineEdit* field : fields)
            if (field->isVisible())
                suggested = field->text();
        dialog->setDirectory(folder);
        dialog->selectFile(folder + "/chosen.sqlite");
        static_cast<QDialog*>(dialog)->accept(); // the dialog's own accept, which checks the name
    });
    const QString chosen = fileDialogs::chooseSaveFile(nullptr, "db_", "Save your file", "Enter a filename");
    EXPECT_EQ(title, "Save your file");
    EXPECT_EQ(prompt, "Enter a filename");
    EXPECT_EQ(suggested, "db_");
    EXPECT_EQ(chosen, folder + "/chosen.sqlite");

    // Cancelling must give an empty string, which is how callers tell a cancel from a choice.
    onNextModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_TRUE(fileDialogs::chooseSaveFile(nullptr, "db_", "Save your file", "Enter a filename").isEmpty());
}
