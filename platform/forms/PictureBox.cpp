/*
 * Gives the picture box a surface widget that it paints itself: back colour, then the assigned
 * picture, then the kept drawing, then its windowless controls, then a two-line border. Circle and
 * Line turn scale units into pixels, paint into the drawing image, count the figure and ask for a
 * repaint. Cls clears both the image and the count. The border width offsets both painting and
 * mouse positions, so coordinate zero is just inside the border.
 */
#include "platform/forms/PictureBox.h"

#include "platform/forms/Colors.h"
#include "platform/forms/SurfaceWidget.h"
#include "platform/forms/Twips.h"
#include "platform/runtime/Errors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace plat {

PictureBox::PictureBox(Container& container, QString name, int index)
    : WindowedControl(container, std::move(name), index)
{
    Attach(new SurfaceWidget(*this, ParentWidget()));
}

PictureBox::~PictureBox() = default;

float PictureBox::BorderPixels() const
{
    // BorderStyle 1 gives a 2-pixel border on each side, and any nonzero style counts as bordered.
    return BorderStyle ? 2.0f : 0.0f;
}

float PictureBox::ScaleWidth() const
{
    // The border is converted to twips and taken off both sides, so a bordered box is 4 pixels'
    // worth of twips narrower than Width.
    const float inner = Width - 2 * ToTwips(BorderPixels());
    return ScaleMode == vbPixels ? inner / TwipsPerPixel : inner;
}

float PictureBox::ScaleHeight() const
{
    const float inner = Height - 2 * ToTwips(BorderPixels());
    return ScaleMode == vbPixels ? inner / TwipsPerPixel : inner;
}

double PictureBox::ScaleToPixels(float v) const
{
    return ScaleMode == vbPixels ? v : v / TwipsPerPixel;
}

void PictureBox::SetPicture(const QPixmap& picture)
{
    picture_ = picture;
    if (Widget())
        Widget()->update();
}

void PictureBox::EnsureDrawing()
{
    QWidget* w = Widget();
    // The image follows the widget's size, at least 1 by 1, so that a zero-size widget still gets
    // a usable image. It is remade whenever the sizes differ.
    const QSize size = w ? w->size().expandedTo(QSize(1, 1)) : QSize(1, 1);
    if (drawing_.size() == size)
        return;
    QImage grown(size, QImage::Format_ARGB32_Premultiplied);
    grown.fill(Qt::transparent);
    // Old figures are copied at the top-left, so a smaller widget cuts off whatever lay beyond its
    // new edge.
    if (!drawing_.isNull()) {
        QPainter p(&grown);
        p.drawImage(0, 0, drawing_);
    }
    drawing_ = grown;
}

void PictureBox::Circle(float x, float y, float radius, int32_t color)
{
    EnsureDrawing();
    QPainter p(&drawing_);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(ToQColor(color));
    pen.setWidth(DrawWidth);
    p.setPen(pen);
    const double r = ScaleToPixels(radius);
    p.drawEllipse(QPointF(ScaleToPixels(x), ScaleToPixels(y)), r, r);
    ++figures_;
    if (Widget())
        Widget()->update();
}

void PictureBox::Line(float x1, float y1, float x2, float y2, int32_t color, bool box, bool filled)
{
    EnsureDrawing();
    QPainter p(&drawing_);
    QPen pen(ToQColor(color));
    pen.setWidth(DrawWidth);
    p.setPen(pen);
    const QPointF a(ScaleToPixels(x1), ScaleToPixels(y1));
    const QPointF b(ScaleToPixels(x2), ScaleToPixels(y2));
    if (box) {
        // normalized orders the corners, so a box drawn from bottom-right to top-left still gets a
        // positive width and height.
        const QRectF r = QRectF(a, b).normalized();
        if (filled)
            p.fillRect(r, ToQColor(color));
        else
            p.drawRect(r);
    } else {
        p.drawLine(a, b);
    }
    ++figures_;
    if (Widget())
        Widget()->update();
}

void PictureBox::Cls()
{
    // The image keeps its size, and a null image from before any figure stays null.
    drawing_.fill(Qt::transparent);
    figures_ = 0;
    if (Widget())
        Widget()->update();
}

void PictureBox::PaintSurface(QPainter& painter, const QRect& area)
{
    QWidget* w = Widget();
    painter.fillRect(area, ToQColor(BackColor));
    const float b = BorderPixels();
    painter.save();
    painter.translate(b, b);
    if (!picture_.isNull())
        painter.drawPixmap(0, 0, picture_);
    if (!drawing_.isNull())
        painter.drawImage(0, 0, drawing_);
    PaintWindowless(painter, area.translated(-static_cast<int>(b), -static_cast<int>(b)));
    painter.restore();
    if (b > 0 && w) {
        painter.setPen(QColor(128, 128, 128));
        // Half-pixel offsets put each 1-pixel line on whole pixels, with grey outside and darker
        // grey one pixel in.
        painter.drawRect(QRectF(0.5, 0.5, w->width() - 1, w->height() - 1));
        painter.setPen(QColor(64, 64, 64));
        painter.drawRect(QRectF(1.5, 1.5, w->width() - 3, w->height() - 3));
    }
}

void PictureBox::SurfacePressed(const QMouseEvent& event)
{
    MousePress(event, QPointF(BorderPixels(), BorderPixels()));
}

void PictureBox::SurfaceReleased(const QMouseEvent& event)
{
    // A windowless control that took the release consumes it. Otherwise Click fires only when the
    // release lands inside the box.
    if (MouseRelease(event, QPointF(BorderPixels(), BorderPixels())))
        return;
    QWidget* w = Widget();
    if (w && w->rect().contains(event.position().toPoint()) && Click)
        Guard(Click);
}

void PictureBox::Apply(Aspect aspect)
{
    WindowedControl::Apply(aspect);
    if (Widget())
        Widget()->update();
}

}  // namespace plat
