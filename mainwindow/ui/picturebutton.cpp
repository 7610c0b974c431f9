/*
 * Paints the stored picture over the window colour and turns mouse events into signals: a left
 * press emits mouseDown, the pointer entering or leaving emits mouseEnter or mouseExit, and
 * releases are only accepted.
 */
#include "mainwindow/ui/picturebutton.h"

#include <QMouseEvent>
#include <QPainter>

PictureButton::PictureButton(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void PictureButton::setBackdrop(const QPixmap& picture, const QString& name)
{
    m_picture = picture;
    m_name = name;
    update();
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!m_picture.isNull())
        painter.drawPixmap(0, 0, m_picture);
}

void PictureButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit mouseDown();
    // Accepted for every button, not only the left one, so no press on the button goes on to its
    // parent widget.
    event->accept();
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The release belongs to the press this button took.
    event->accept();
}

void PictureButton::enterEvent(QEnterEvent*)
{
    emit mouseEnter();
}

void PictureButton::leaveEvent(QEvent*)
{
    emit mouseExit();
}
