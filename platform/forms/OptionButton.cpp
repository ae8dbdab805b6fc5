#include "platform/forms/OptionButton.h"

#include "platform/runtime/Errors.h"

#include <QRadioButton>

namespace plat {

OptionButton::OptionButton(Container& container, QString name, int index)
    : ButtonControl(container, std::move(name), index),
      Value([this] { return RadioButton()->isChecked(); }, [this](const bool& v) { SetValue(v); })
{
    // Buttons sharing a parent widget exclude each other, and windowed
    // controls sit on their container's surface: one group per container.
    auto* button = new QRadioButton(ParentWidget());
    button->setAutoExclusive(true);
    QObject::connect(button, &QRadioButton::toggled, [this](bool on) {
        if (on && !settingByCode_ && Click)
            Guard(Click);
    });
    AttachButton(button);
}

QRadioButton* OptionButton::RadioButton() const
{
    return static_cast<QRadioButton*>(Button());
}

void OptionButton::SetValue(bool value)
{
    QRadioButton* button = RadioButton();
    if (button->isChecked() == value)
        return;
    settingByCode_ = true;
    if (value) {
        button->setChecked(true);
    } else {
        // An exclusive button cannot be cleared on its own; code may leave
        // a group without a selection.
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
    settingByCode_ = false;
    if (value && Click)
        Click();
}

}  // namespace plat
