// A form's menu bar and its popup menus.
#include "platform/forms/Form.h"

#include "platform/forms/FormWindow.h"
#include "platform/forms/Menu.h"

#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

namespace plat {

namespace {
// One handler is shared by every form. It is a function-local static, so it is built on first use.
// It stays empty until SetPopupMenuHandler sets one, and while set PopupMenu passes each popup to
// it instead of showing a QMenu.
Form::PopupMenuHandler& PopupHandler()
{
    static Form::PopupMenuHandler handler;
    return handler;
}
}  // namespace

void Form::RegisterMenu(Menu* menu)
{
    menus_.push_back(menu);
    MenusChanged();
}

bool Form::HasMenuBar() const
{
    // The bar counts as present only while at least one top-level menu is visible. With no menus,
    // or all of them hidden, it takes no height from the window.
    return std::any_of(menus_.begin(), menus_.end(), [](const Menu* m) { return m->Visible.Get(); });
}

void Form::MenusChanged()
{
    QMenuBar* bar = window_->MenuBar();
    // This is read before the rebuild so that a change in the bar's visibility can be detected
    // below.
    const bool hadBar = !bar->isHidden();
    bar->clear();
    for (Menu* menu : menus_) {
        if (!menu->Visible)
            continue;
        // A top-level menu without items becomes a plain bar action that raises its own Click.
        if (menu->Items().empty()) {
            QAction* action = bar->addAction(menu->Caption.Get());
            action->setEnabled(menu->Enabled);
            QObject::connect(action, &QAction::triggered, [menu] { menu->RaiseClick(); });
        } else {
            QMenu* sub = bar->addMenu(menu->Caption.Get());
            sub->setEnabled(menu->Enabled);
            menu->Populate(*sub);
        }
    }
    const bool hasBar = HasMenuBar();
    bar->setVisible(hasBar);
    // The bar's pixels count in the window's height in ApplyGeometry, so the geometry is redone
    // only when the bar appears or disappears.
    if (hasBar != hadBar)
        ApplyGeometry();
}

void Form::PopupMenu(Menu& menu)
{
    // The handler picks the item to raise. A null result means nothing was chosen.
    if (PopupHandler()) {
        if (Menu* chosen = PopupHandler()(menu))
            chosen->RaiseClick();
        return;
    }
    QMenu popup(window_.get());
    menu.Populate(popup);
    popup.exec(QCursor::pos());
}

void Form::SetPopupMenuHandler(PopupMenuHandler handler)
{
    PopupHandler() = std::move(handler);
}

}  // namespace plat
