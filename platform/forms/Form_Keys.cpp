// The keys typed into a form and where its focus goes: access keys, the
// default and cancel buttons, and the key events of the form and its controls.
#include "platform/forms/Form.h"

#include "platform/forms/CommandButton.h"
#include "platform/forms/Control.h"
#include "platform/forms/FormWindow.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Keys.h"
#include "platform/forms/Label.h"
#include "platform/runtime/Errors.h"

#include <QKeyEvent>
#include <algorithm>
#include <vector>

namespace plat {

namespace {
Control* ControlOfWidget(QWidget* widget, QWidget* window)
{
    for (QWidget* w = widget; w && w != window; w = w->parentWidget()) {
        const QVariant v = w->property("platControl");
        if (v.isValid())
            return static_cast<Control*>(v.value<void*>());
    }
    return nullptr;
}
}  // namespace

void Form::FocusFirstControl()
{
    Control* best = nullptr;
    for (Control* c : controls_) {
        QWidget* w = c->Widget();
        if (!w || !c->Visible || !c->Enabled || !c->TabStop || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (!best || c->TabIndex < best->TabIndex)
            best = c;
    }
    if (best)
        best->SetFocus();
    else
        window_->Surface()->setFocus(Qt::OtherFocusReason);
}

void Form::SetFocus()
{
    window_->activateWindow();
    window_->Surface()->setFocus(Qt::OtherFocusReason);
}

bool Form::HandleKey(QKeyEvent& event, QWidget* receiver)
{
    const bool atForm = receiver == window_.get() || receiver == window_->Surface();
    Control* control = atForm ? nullptr : ControlOfWidget(receiver, window_.get());
    // Alt with the access key of a label or frame moves the focus on. A
    // button or menu takes its own access key before the key gets here.
    if (Control* next = AccessKeyTarget(event)) {
        next->SetFocus();
        return true;
    }
    // On a form with a default button Enter presses the button that has the
    // focus, else the default one; Esc presses the cancel button. Neither
    // key reaches anything else then.
    if (CommandButton* button = DialogButton(event, control)) {
        button->PressByUser();
        return true;
    }
    int16_t code = KeyCodeOf(event);
    const int16_t shift = ShiftStateOf(event);
    bool swallow = false;
    if (code != 0 && (KeyPreview || atForm)) {
        Guard([&] { Form_KeyDown(code, shift); });
        swallow = code == 0;
    }
    if (!swallow && code != 0 && control && control->KeyDown) {
        Guard([&] { control->KeyDown(code, shift); });
        swallow = code == 0;
    }
    int16_t ascii = KeyAsciiOf(event);
    if (!swallow && ascii != 0 && (KeyPreview || atForm)) {
        Guard([&] { Form_KeyPress(ascii); });
        swallow = ascii == 0;
    }
    if (!swallow && ascii != 0 && control && control->KeyPress) {
        Guard([&] { control->KeyPress(ascii); });
        swallow = ascii == 0;
    }
    return swallow || atForm;
}

Control* Form::AccessKeyTarget(const QKeyEvent& event) const
{
    if (!(event.modifiers() & Qt::AltModifier))
        return nullptr;
    auto marks = [&event](const Control* c) {
        const Prop<QString>* caption = nullptr;
        if (auto* label = dynamic_cast<const Label*>(c))
            caption = &label->Caption;
        else if (auto* frame = dynamic_cast<const Frame*>(c))
            caption = &frame->Caption;
        return caption && c->Visible && c->Enabled && IsAccessKey(*caption, event);
    };
    const auto marked = std::find_if(controls_.begin(), controls_.end(), marks);
    if (marked == controls_.end())
        return nullptr;
    // The label or frame passes the focus to the first control after it in
    // the tab order (TabIndex, then the order of creation) that takes it.
    std::vector<Control*> order(controls_);
    std::stable_sort(order.begin(), order.end(),
                     [](const Control* a, const Control* b) { return a->TabIndex < b->TabIndex; });
    for (auto next = std::next(std::find(order.begin(), order.end(), *marked)); next != order.end(); ++next) {
        const QWidget* w = (*next)->Widget();
        const bool takesFocus = w && w->isVisibleTo(window_.get()) && w->isEnabled() && (*next)->TabStop &&
                                (w->focusPolicy() & Qt::TabFocus);
        if (takesFocus)
            return *next;
    }
    return nullptr;
}

CommandButton* Form::DialogButton(const QKeyEvent& event, Control* focus) const
{
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    const bool escape = event.key() == Qt::Key_Escape;
    if ((!enter && !escape) || (event.modifiers() & ~Qt::KeypadModifier))
        return nullptr;
    CommandButton* found = nullptr;
    for (Control* c : controls_) {
        auto* button = dynamic_cast<CommandButton*>(c);
        if (button && (enter ? button->Default.Get() : button->Cancel.Get()) && button->Visible && button->Enabled) {
            found = button;
            break;
        }
    }
    if (found && enter)
        if (auto* focused = dynamic_cast<CommandButton*>(focus))
            return focused;
    return found;
}

}  // namespace plat
