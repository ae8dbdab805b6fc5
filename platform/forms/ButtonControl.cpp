/*
 * Ties a button widget to the control: derived constructors attach it, and Apply copies Caption
 * onto the button's text once the base class has applied its share.
 */
#include "platform/forms/ButtonControl.h"

#include <QAbstractButton>

namespace plat {

ButtonControl::ButtonControl(Container& container, QString name, int index)
    : WindowedControl(container, std::move(name), index)
{
}

void ButtonControl::AttachButton(QAbstractButton* button)
{
    Attach(button);
}

QAbstractButton* ButtonControl::Button() const
{
    return static_cast<QAbstractButton*>(Widget());
}

void ButtonControl::PressByUser()
{
    // click() emits clicked, the signal CommandButton raises Click from.
    if (Visible && Enabled)
        Button()->click();
}

void ButtonControl::Apply(Aspect aspect)
{
    WindowedControl::Apply(aspect);
    if (aspect == Aspect::Text && Button())
        Button()->setText(Caption.Get());
}

}  // namespace plat
