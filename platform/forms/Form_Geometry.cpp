// A form's outer geometry and client area in twips, its window state and
// flags, and what it hears of them from the window system.
#include "platform/forms/Form.h"

#include "platform/forms/Aligned.h"
#include "platform/forms/Control.h"
#include "platform/forms/FormWindow.h"
#include "platform/forms/Move.h"
#include "platform/forms/Twips.h"
#include "platform/runtime/Errors.h"

#include <algorithm>

namespace plat {

void Form::ApplyFlags()
{
    if (window_->isVisible())
        return;  // changing flags would hide the window
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    const int border = BorderStyle;
    if (border == vbBSNoneForm)
        flags = Qt::Window | Qt::FramelessWindowHint;
    else if (border == vbFixedDialog)
        flags |= Qt::Dialog;
    if (border == vbSizable || border == vbFixedSingle) {
        if (MinButton)
            flags |= Qt::WindowMinimizeButtonHint;
        if (MaxButton && border == vbSizable)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    if (!ShowInTaskbar)
        flags |= Qt::Tool;
    window_->SetFlags(flags);
    ApplyGeometry();
}

void Form::ApplyGeometry()
{
    if (WindowState != vbNormal && window_->isVisible())
        return;  // a minimised or maximised window keeps its size; the values apply on restore
    applyingGeometry_ = true;
    const int menu = HasMenuBar() ? window_->MenuBarPixels() : 0;
    const int clientW = std::max(1, ToPixelsRounded(Width - FrameWidth));
    const int clientH = std::max(1, ToPixelsRounded(Height - FrameHeight - (menu ? MenuBarHeight : 0)));
    const bool fixed = BorderStyle != vbSizable;
    if (fixed)
        window_->setFixedSize(clientW, clientH + menu);
    else {
        window_->setMinimumSize(0, 0);
        window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        window_->resize(clientW, clientH + menu);
    }
    window_->PlaceFrameAt(QPoint(ToPixelsRounded(Left), ToPixelsRounded(Top)));
    applyingGeometry_ = false;
    ArrangeAligned();
}

void Form::ArrangeAligned()
{
    float top = ScaleTop();
    float bottom = ScaleTop() + ScaleHeight();
    for (Control* c : controls_) {
        auto* aligned = dynamic_cast<AlignedControl*>(c);
        if (!aligned || &c->Parent() != this)
            continue;
        if (aligned->Align() == vbAlignTop) {
            c->Move(ScaleLeft(), top, ScaleWidth());
            top += c->Height;
        } else if (aligned->Align() == vbAlignBottom) {
            bottom -= c->Height;
            c->Move(ScaleLeft(), bottom, ScaleWidth());
        }
    }
}

float Form::ScaleWidth() const
{
    return Width - FrameWidth;
}

float Form::ScaleHeight() const
{
    return Height - FrameHeight - (HasMenuBar() ? MenuBarHeight : 0);
}

void Form::SetClientSize(float width, float height)
{
    Width = width + FrameWidth;
    Height = height + FrameHeight + (HasMenuBar() ? MenuBarHeight : 0);
}

void Form::Move(float left, float top, float width, float height)
{
    MoveObject(*this, left, top, width, height);
}

void Form::ZOrder(int position)
{
    if (position == 0) {
        // A window shown minimised stays minimised: bringing it forward
        // would have the window manager restore it.
        if (WindowState == vbMinimized && window_->isVisible())
            return;
        window_->raise();
        window_->activateWindow();
    } else {
        window_->lower();
    }
}

void Form::WindowResized(int clientWidthPx, int clientHeightPx)
{
    if (applyingGeometry_)
        return;
    const float menu = HasMenuBar() ? MenuBarHeight : 0;
    if (clientWidthPx != ToPixelsRounded(Width - FrameWidth))
        Width.Sync(ToTwips(clientWidthPx) + FrameWidth);
    if (clientHeightPx != ToPixelsRounded(Height - FrameHeight - menu))
        Height.Sync(ToTwips(clientHeightPx) + FrameHeight + menu);
    resizedWidth_ = Width;  // so that code sizing it back is a resize too
    resizedHeight_ = Height;
    ArrangeAligned();
    if (loaded_ && window_->isVisible())
        Guard([this] { Form_Resize(); });
}

void Form::WindowMoved(int xPx, int yPx)
{
    if (applyingGeometry_ || WindowState != vbNormal)
        return;
    if (xPx != ToPixelsRounded(Left))
        Left.Sync(ToTwips(xPx));
    if (yPx != ToPixelsRounded(Top))
        Top.Sync(ToTwips(yPx));
}

void Form::WindowStateChanged(int state)
{
    // A hidden window's state is the one code gave the form, applied when
    // it is shown.
    if (WindowState == state || !window_->isVisible())
        return;
    WindowState.Sync(state);
    if (loaded_)
        Guard([this] { Form_Resize(); });
}

}  // namespace plat
