#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

// A picture button (the Canvas of the main window): draws its picture at
// its top-left corner and reports presses, releases and the pointer coming
// and going. It never takes the keyboard focus.
class PictureButton : public QWidget {
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent = nullptr);

    // The picture and the name of the project picture it came from; a null
    // picture (a missing file) leaves the button blank.
    void setBackdrop(const QPixmap& picture, const QString& name);
    const QPixmap& backdrop() const { return m_picture; }
    const QString& backdropName() const { return m_name; }

signals:
    void mouseDown();
    void mouseEnter();
    void mouseExit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap m_picture;
    QString m_name;
};
