/*
 * Builds the fixed-size progress window by hand with absolute geometry and shows it from the
 * constructor. update moves the bar and the counter; Cancel, by button or Escape, sets cancelled
 * and emits cancelRequested; closes from the window system are refused, and the program's own
 * close deletes the window.
 */
#include "engine/ui/wnd_processing_progress.h"

#include "core/ui/labelfit.h"
#include "core/ui/windowtitle.h"

#include <QCloseEvent>
#include <QFont>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

namespace {

QFont controlFont()
{
    QFont font;
    // A pixel size keeps the text the same height in pixels on any screen, to fit the fixed
    // geometry.
    font.setPixelSize(12);
    return font;
}

QLabel* makeLabel(const QString& text, const QRect& geometry, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setFont(controlFont());
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setStyleSheet("color: black;");
    fitLabelToText(label);
    return label;
}

} // namespace

wnd_processing_progress::wnd_processing_progress(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint)
{
    setShownWindowTitle(this, QString());
    setFixedSize(417, 86);
    setAttribute(Qt::WA_DeleteOnClose);

    m_PB = new QProgressBar(this);
    m_PB->setGeometry(13, 56, 222, 14);
    // Runs 0 to 100 until a driver sets the maximum to the list's last position.
    m_PB->setRange(0, 100);
    m_PB->setValue(0);
    m_PB->setTextVisible(false);

    m_CancelButton = new QPushButton("Cancel", this);
    m_CancelButton->setGeometry(332, 50, 60, 20);
    m_CancelButton->setFont(controlFont());
    // Not a default button, so Return does not press Cancel.
    m_CancelButton->setAutoDefault(false);
    m_CancelButton->setDefault(false);

    m_StaticText1 = makeLabel("Files searched", QRect(13, 8, 91, 16), this);
    m_Counter = makeLabel(QString(), QRect(139, 7, 60, 20), this);
    m_st_max = makeLabel("0", QRect(215, 7, 100, 20), this);
    m_st_matches = makeLabel("Matches = 0", QRect(13, 30, 100, 20), this);

    connect(m_CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Action(); });
    // The keyboard's cancel key presses the Cancel button.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, m_CancelButton, &QPushButton::click);

    show();
}

void wnd_processing_progress::update(int i)
{
    m_PB->setValue(i);
    setLabelText(m_Counter, QString::number(i));
}

void wnd_processing_progress::CancelButton_Action()
{
    cancelled = true;
    emit cancelRequested();
}

void wnd_processing_progress::closeEvent(QCloseEvent* event)
{
    // A spontaneous close comes from the window system, such as a close key; close() called by the
    // program is not spontaneous and goes through.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
