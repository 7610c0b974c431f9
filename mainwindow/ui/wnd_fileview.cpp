#include "mainwindow/ui/wnd_fileview.h"

#include "core/ui/menubars.h"
#include "core/ui/textarea.h"
#include "core/ui/windowtitle.h"

#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>

namespace {

QPointer<wnd_fileview>& current()
{
    static QPointer<wnd_fileview> window;
    return window;
}

} // namespace

wnd_fileview* wnd_fileview::instance()
{
    if (!current()) {
        current() = new wnd_fileview;
        current()->show();
    }
    return current();
}

wnd_fileview* wnd_fileview::existing()
{
    return current();
}

wnd_fileview::wnd_fileview() : QMainWindow(nullptr, Qt::Tool)
{
    setAttribute(Qt::WA_DeleteOnClose);
    MenuBar_gen(menuBar());
    setShownWindowTitle(this, QStringLiteral("File View"));

    auto* content = new QWidget(this);
    setCentralWidget(content);
    EditField1 = new TextArea(content);
    EditField1->setObjectName("EditField1");
    QFont font("Arial");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(10);
    EditField1->setFont(font);
    EditField1->setTabChangesFocus(false);
    EditField1->setGeometry(5, 6, 585, 478);
    resize(590, 504 + menuBar()->sizeHint().height());
}

void wnd_fileview::showText(const QString& text)
{
    // Lines become paragraphs, which the text area lays out one at a time:
    // a whole corpus file as one paragraph of line breaks would crawl.
    QString paragraphs = text;
    paragraphs.replace(QChar(u'\n'), QChar(u'\r'));
    EditField1->setAutoScroll(false);
    EditField1->setText(paragraphs);
    EditField1->setAutoScroll(true);
    QTextCursor end = EditField1->textCursor();
    end.movePosition(QTextCursor::End);
    EditField1->setTextCursor(end);
    EditField1->verticalScrollBar()->setValue(0);
}

void wnd_fileview::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Anchored to every edge: the margins of the first layout stay.
    if (QWidget* content = centralWidget())
        EditField1->setGeometry(5, 6, qMax(0, content->width() - 5), qMax(0, content->height() - 26));
}
