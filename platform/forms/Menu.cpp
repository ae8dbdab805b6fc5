/*
 * A menu item links itself into a tree when it is built. Top-level items register with the form,
 * which builds the menu bar from them, and sub-items join their parent's list. Populate turns the
 * visible part of a subtree into QMenu entries. Any property change has the form rebuild its whole
 * bar, since entries copy the properties only when they are built.
 */
#include "platform/forms/Menu.h"

#include "platform/forms/Form.h"
#include "platform/runtime/Errors.h"

#include <QMenu>

namespace plat {

Menu::Menu(Form& form, QString name, QString caption, Menu* parent)
    : Caption(this, Aspect::Text, std::move(caption)), form_(form), name_(std::move(name))
{
    if (parent)
        parent->items_.push_back(this);
    else
        form_.RegisterMenu(this);
}

void Menu::Populate(QMenu& menu)
{
    for (Menu* item : items_) {
        if (!item->Visible)
            continue;
        // A caption of exactly "-" becomes a separator with no action and no Click.
        if (item->Caption.Get() == QLatin1String("-")) {
            menu.addSeparator();
        } else if (!item->items_.empty()) {
            QMenu* sub = menu.addMenu(item->Caption.Get());
            sub->setEnabled(item->Enabled);
            item->Populate(*sub);
        } else {
            QAction* action = menu.addAction(item->Caption.Get());
            action->setEnabled(item->Enabled);
            // Only checked items are checkable, so an unchecked one shows no check mark.
            action->setCheckable(item->Checked);
            action->setChecked(item->Checked);
            action->setObjectName(item->name_);
            QObject::connect(action, &QAction::triggered, [item] { item->RaiseClick(); });
        }
    }
}

void Menu::RaiseClick()
{
    // With no handler, or while disabled, a trigger from the bar or a popup does nothing.
    if (Click && Enabled)
        Guard(Click);
}

void Menu::PropertyChanged(Aspect)
{
    form_.MenusChanged();
}

}  // namespace plat
