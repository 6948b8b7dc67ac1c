#pragma once
// The context menu rule that the chat views and the chat editor share: no menu at all, the
// widget's standard menu, or the owner's menu after the owner was told it is about to show.
#include <functional>

class QContextMenuEvent;
class QMenu;

namespace vlk {

class TSurfaceMenu {
public:
    QMenu* PopupMenu = nullptr;
    bool ShowPopMenu = true;
    std::function<void()> OnBefordShowPopupMenu;

protected:
    // True when the event was answered here; false: show the widget's standard menu.
    bool ShowSurfaceMenu(QContextMenuEvent* event);
};

} // namespace vlk
