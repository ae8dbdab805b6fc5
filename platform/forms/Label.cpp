#include "platform/forms/Label.h"

#include "platform/forms/AccessKey.h"
#include "platform/forms/Twips.h"

#include <QPainter>

namespace plat {

Label::Label(Container& container, QString name, int index)
    : Control(container, ControlKind::Windowless, std::move(name), index)
{
}

void Label::Paint(QPainter& painter) const
{
    const QRectF r = PixelRect(Left, Top, Width, Height);
    painter.save();
    if (BackStyle == 1)
        painter.fillRect(r, ToQColor(BackColor));
    painter.setPen(ToQColor(ForeColor));
    painter.setFont(Font());
    int flags = Qt::AlignTop | Qt::TextWordWrap;
    flags |= Alignment == vbCenter ? Qt::AlignHCenter : Alignment == vbRightJustify ? Qt::AlignRight : Qt::AlignLeft;
    painter.drawText(r, flags, ShownCaption(Caption));
    painter.restore();
}

}  // namespace plat
