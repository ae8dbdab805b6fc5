/*
 * A windowless label: it has no widget, and Paint draws its caption straight onto the painter it
 * is given, within its twip rectangle turned into pixels.
 */
#include "platform/forms/Label.h"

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
    // Saving and restoring keeps this label's pen and font from reaching whatever the same painter
    // draws next.
    painter.save();
    // Any BackStyle other than 1 leaves what lies beneath showing through.
    if (BackStyle == 1)
        painter.fillRect(r, ToQColor(BackColor));
    painter.setPen(ToQColor(ForeColor));
    painter.setFont(Font());
    // The ampersand of an access key is not drawn; "&&" draws one.
    int flags = Qt::AlignTop | Qt::TextWordWrap | Qt::TextHideMnemonic;
    // Any Alignment other than centre or right gives left.
    flags |= Alignment == vbCenter ? Qt::AlignHCenter : Alignment == vbRightJustify ? Qt::AlignRight : Qt::AlignLeft;
    painter.drawText(r, flags, Caption);
    painter.restore();
}

}  // namespace plat
