/*
 * Carries out the shared menu rule: a hidden menu swallows the event, and a missing menu leaves it
 * to the widget.
 */
#include "chat/ui/SurfaceMenu.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace vlk {

bool TSurfaceMenu::ShowSurfaceMenu(QContextMenuEvent* event)
{
    if (!ShowPopMenu) {
        event->accept();
        return true;
    }
    if (!PopupMenu)
        return false;
    if (OnBefordShowPopupMenu)
        OnBefordShowPopupMenu();
    PopupMenu->popup(event->globalPos());
    event->accept();
    return true;
}

} // namespace vlk
