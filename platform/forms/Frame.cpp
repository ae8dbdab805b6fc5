/*
 * Builds the frame's widget and paints it. The SurfaceWidget attached at construction is the
 * frame's widget. PaintSurface fills it with the back colour and draws a two-tone etched rectangle
 * that starts half a text line down. It then blanks a strip of the border for the caption, draws
 * the caption there, and paints the windowless controls inside. Apply passes each property change
 * to the base and then repaints the whole widget.
 */
#include "platform/forms/Frame.h"

#include "platform/forms/SurfaceWidget.h"

#include <QPainter>
#include <algorithm>

namespace plat {

Frame::Frame(Container& container, QString name, int index)
    : WindowedControl(container, std::move(name), index)
{
    TabStop = false;  // the focus goes to the controls inside
    Attach(new SurfaceWidget(*this, ParentWidget()));
}

Frame::~Frame() = default;

void Frame::PaintSurface(QPainter& painter, const QRect& area)
{
    const QWidget& w = *Widget();
    painter.fillRect(area, ToQColor(BackColor));

    const QFontMetrics metrics(w.font());
    // Half the font height puts the border line through the middle of the caption: a 16-pixel font
    // puts it at y 8.
    const int top = metrics.height() / 2;
    // Both sides are 2 pixels short so the light copy, shifted one pixel, still falls inside the
    // widget.
    const QRect line(0, top, w.width() - 2, w.height() - top - 2);
    painter.setPen(w.palette().color(QPalette::Dark));
    painter.drawRect(line);
    painter.setPen(w.palette().color(QPalette::Light));
    painter.drawRect(line.translated(1, 1));

    // The ampersand of an access key is not drawn; "&&" draws one.
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextHideMnemonic;
    // This is the caption's width without its hidden ampersand. An empty caption gives 0 and
    // leaves the border unbroken.
    const int advance = qRound(QFontMetricsF(w.font()).size(flags, Caption).width());
    if (advance > 0) {
        // The gap starts 6 pixels in and is clipped to the width less 12, plus 4. An advance of 40
        // in a 100-pixel frame gives x 6, width 44.
        const QRect text(6, 0, std::min(advance, w.width() - 12) + 4, metrics.height());
        painter.fillRect(text, ToQColor(BackColor));
        painter.setPen(w.isEnabled() ? w.palette().color(QPalette::WindowText)
                                     : w.palette().color(QPalette::Disabled, QPalette::WindowText));
        painter.drawText(text.adjusted(2, 0, 0, 0), flags, Caption);
    }
    PaintWindowless(painter, area);
}

void Frame::Apply(Aspect aspect)
{
    WindowedControl::Apply(aspect);
    if (QWidget* w = Widget())
        w->update();
}

}  // namespace plat
