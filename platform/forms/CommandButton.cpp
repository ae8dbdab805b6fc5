/*
 * Makes a push button for the control, raises Click through Guard when it is clicked, and copies
 * Default onto the button's default flag.
 */
#include "platform/forms/CommandButton.h"

#include "platform/runtime/Errors.h"

#include <QPushButton>

namespace plat {

CommandButton::CommandButton(Container& container, QString name, int index)
    : ButtonControl(container, std::move(name), index)
{
    auto* button = new QPushButton(ParentWidget());
    // Without autoDefault, taking the focus does not make this button the one Enter presses.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, [this] {
        if (Click)
            Guard(Click);
    });
    AttachButton(button);
}

QPushButton* CommandButton::PushButton() const
{
    return static_cast<QPushButton*>(Button());
}

void CommandButton::Apply(Aspect aspect)
{
    ButtonControl::Apply(aspect);
    if (aspect == Aspect::Look && PushButton())
        PushButton()->setDefault(Default);
}

}  // namespace plat
