// Draws the main window's picture buttons into the resources folder.
// Run at development time, not built with the program:
//   g++ -std=c++20 -fPIC make_buttons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make_buttons
//   QT_QPA_PLATFORM=offscreen /tmp/make_buttons ..
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

struct Look {
    QColor top;
    QColor bottom;
    QColor border;
    int textDrop; // the pressed button's label sits one pixel lower
};

QImage labelledButton(const QString& label, const Look& look)
{
    QImage image(85, 31, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF body(0.5, 0.5, 84, 30);
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, look.top);
    fill.setColorAt(1, look.bottom);
    p.setPen(QPen(look.border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(body, 7, 7);

    // A thin highlight along the top edge gives the button some depth.
    p.setPen(QPen(QColor(255, 255, 255, 70), 1));
    p.drawLine(QPointF(7, 1.5), QPointF(78, 1.5));

    QFont font("DejaVu Sans", 11, QFont::Bold);
    font.setStyleHint(QFont::SansSerif);
    p.setFont(font);
    QRectF text = body.translated(0, look.textDrop);
    p.setPen(QColor(0, 0, 0, 60));
    p.drawText(text.translated(0, 1), Qt::AlignCenter, label);
    p.setPen(Qt::white);
    p.drawText(text, Qt::AlignCenter, label);
    return image;
}

// The palette toggles: a round button with a triangle pointing right (the
// palette is hidden: click to open it) or down (it is shown: click to close).
QImage toggle(bool open)
{
    QImage image(36, 37, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF circle(3.5, 4, 29, 29);
    QLinearGradient fill(circle.topLeft(), circle.bottomLeft());
    fill.setColorAt(0, QColor(246, 246, 246));
    fill.setColorAt(1, QColor(214, 214, 218));
    p.setPen(QPen(QColor(150, 150, 158), 1));
    p.setBrush(fill);
    p.drawEllipse(circle);

    QPainterPath triangle;
    const QPointF c = circle.center();
    if (open) {
        triangle.moveTo(c.x() - 4, c.y() - 7);
        triangle.lineTo(c.x() + 6, c.y());
        triangle.lineTo(c.x() - 4, c.y() + 7);
    } else {
        triangle.moveTo(c.x() - 7, c.y() - 4);
        triangle.lineTo(c.x() + 7, c.y() - 4);
        triangle.lineTo(c.x(), c.y() + 6);
    }
    triangle.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 82, 110));
    p.drawPath(triangle);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    const Look search{QColor(86, 140, 222), QColor(38, 92, 180), QColor(28, 68, 140), 0};
    const Look over{QColor(116, 164, 236), QColor(60, 114, 204), QColor(36, 80, 160), 0};
    const Look down{QColor(34, 84, 166), QColor(24, 64, 136), QColor(18, 48, 106), 1};
    const Look sample{QColor(80, 178, 134), QColor(34, 128, 90), QColor(24, 96, 66), 0};

    bool ok = true;
    ok &= labelledButton("Search", search).save(folder + "/button_search.png");
    ok &= labelledButton("Search", over).save(folder + "/button_search_over.png");
    ok &= labelledButton("Search", down).save(folder + "/button_search_down.png");
    ok &= labelledButton("Sample", sample).save(folder + "/button_sample.png");
    ok &= toggle(true).save(folder + "/button_open.png");
    ok &= toggle(false).save(folder + "/button_close.png");
    return ok ? 0 : 1;
}
