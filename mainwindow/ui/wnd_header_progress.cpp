/*
 * Shows a fixed-size, untitled window with the header-progress text and a turning wheel.
 * instance() and existing() share one guarded pointer: the first instance() call creates and shows
 * the window, and later calls return it while it is open. WA_DeleteOnClose deletes the window on
 * close, which clears the guarded pointer, so existing() then returns null and the next instance()
 * builds a new window.
 */
#include "mainwindow/ui/wnd_header_progress.h"

#include "core/ui/labelfit.h"
#include "core/ui/windowtitle.h"
#include "mainwindow/texts.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace {

QPointer<wnd_header_progress>& current()
{
    static QPointer<wnd_header_progress> window;
    return window;
}

// An indeterminate progress wheel: twelve spokes, one brighter, turning.
class ProgressWheel : public QWidget {
public:
    explicit ProgressWheel(QWidget* parent) : QWidget(parent)
    {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            // The step cycles through 0..11, one step every 80 ms, so the bright spoke makes a
            // full turn in 12 × 80 = 960 ms.
            m_step = (m_step + 1) % 12;
            update();
        });
        timer->start(80);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        const double r = qMin(width(), height()) / 2.0;
        for (int i = 0; i < 12; ++i) {
            // age is how many steps spoke i lies behind the bright one: the spoke equal to m_step
            // has age 0 and alpha 255, the one just before it age 1 and alpha 237, and the oldest
            // age 11 and alpha 255 − 198 = 57, so the trail fades.
            const int age = (m_step - i + 12) % 12;
            p.setPen(QPen(QColor(60, 60, 60, 255 - age * 18), 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -r * 0.45), QPointF(0, -r * 0.95));
            // Twelve turns of 30 degrees bring the painter back to its start, ready for the next
            // spoke.
            p.rotate(30);
        }
    }

private:
    int m_step = 0;
};

} // namespace

wnd_header_progress* wnd_header_progress::instance()
{
    if (!current()) {
        current() = new wnd_header_progress;
        current()->show();
    }
    return current();
}

wnd_header_progress* wnd_header_progress::existing()
{
    return current();
}

wnd_header_progress::wnd_header_progress()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setShownWindowTitle(this, QString());
    setFixedSize(417, 86);
    setAutoFillBackground(true);

    StaticText1 = new QLabel(QString::fromUtf8(mainTexts::kHeaderProgress.data(), mainTexts::kHeaderProgress.size()), this);
    StaticText1->setObjectName("StaticText1");
    QFont font = StaticText1->font();
    font.setPixelSize(12);
    StaticText1->setFont(font);
    StaticText1->setGeometry(129, 27, 158, 16);
    fitLabelToText(StaticText1);

    ProgressWheel1 = new ProgressWheel(this);
    ProgressWheel1->setObjectName("ProgressWheel1");
    ProgressWheel1->setGeometry(68, 29, 16, 16);
}
