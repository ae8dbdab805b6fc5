// Painting a form's own area: its colour, its picture, its windowless
// controls, and its Paint event.
#include "platform/forms/Form.h"

#include "platform/forms/Colors.h"
#include "platform/forms/FormWindow.h"
#include "platform/runtime/Errors.h"

#include <QPainter>
#include <QRegion>

namespace plat {

void Form::PaintSurface(QPainter& painter, const QRect& area)
{
    painter.fillRect(area, ToQColor(BackColor));
    if (!picture_.isNull())
        painter.drawPixmap(0, 0, picture_);
    PaintWindowless(painter, area);
    // Paint is the form's own area being drawn again: a control redrawing
    // itself (a hovered button, a blinking cursor) does not raise it.
    QRegion uncovered(area);
    for (const QObject* child : window_->Surface()->children())
        if (auto* w = qobject_cast<const QWidget*>(child); w && w->isVisible())
            uncovered -= w->geometry();
    if (loaded_ && !uncovered.isEmpty())
        Guard([this] { Form_Paint(); });
}

void Form::Refresh()
{
    window_->Surface()->update();
}

void Form::SetPicture(const QPixmap& picture)
{
    picture_ = picture;
    window_->Surface()->update();
}

}  // namespace plat
