/*
 * Builds the right-click menu for a user row from a fixed table of captions and items, plus a
 * submenu for moving the user in the mic order. Each action is kept in items_ under its item, so
 * SetItemVisible can show or hide entries before the menu pops up. A triggered entry calls
 * MenuEvent, or MicOrderMenuEvent for a move, with the action and UserID. UserID is read when the
 * action fires, not when the menu is built, so the caller sets it before showing the menu.
 */
#include "room/ui/SubMenu.h"

namespace vlk {

TSubMenu::TSubMenu(QWidget* parent) : QMenu(parent)
{
    setObjectName("SubMenu");
    // The table's order is the menu's order, top to bottom.
    const struct {
        const char* caption;
        SubMenuEnum item;
    } entries[] = {
        {"选中聊天用户", smeSelectUse},
        {"选中赠送用户", smeSelectGive},
        {"查看用户资料", smeDispInfo},
        {"查看用户IP", smeSeeIP},
        {"加用户为好友", smeAddFreind},
        {"盖章", smeAddSeal},
        {"清除印章", smeDelSeal},
        {"-", k},
        {"请求单连视频", smeReqVideo},
        {"邀请用户上麦", smeHoldUpMic},
        {"强制用户下麦", smeHoldDownMic},
        {"禁止用户私麦", smeForbidUserPriMic},
        {"-", k},
        {"设为管理员", smeAddManager},
        {"解除管理员", smeDelManager},
        {"设为临时管理", smeAddTempManager},
        {"解除临时管理", smeDelTempManager},
        {"禁言", smeBannedChat},
        {"解除禁言", smeUnBannedChat},
        {"踢出房间", smeDropUser},
        {"踢出房间且黑用户", smeDropUserAndBlackUser},
        {"踢出房间且黑IP", smeDropUserAndBlackIP},
        {"-", k},
        {"添加麦时", smeAddMicTime},
    };
    for (const auto& e : entries) {
        // Entries whose item is k become separators and get no items_ entry.
        if (e.item == k) {
            addSeparator();
            continue;
        }
        QAction* action = addAction(QString::fromUtf8(e.caption));
        items_[e.item] = action;
        // Both callbacks are optional; an unset one makes the click do nothing.
        connect(action, &QAction::triggered, this, [this, action, item = e.item] {
            if (MenuEvent)
                MenuEvent(action, UserID, item);
        });
    }
    QMenu* order = addMenu(QStringLiteral("调整麦序"));
    // The submenu's own action is stored, so hiding smeSetMicOrder hides all four moves at once.
    items_[smeSetMicOrder] = order->menuAction();
    const char* moves[] = {"最前", "向上", "向下", "最后"};
    // tag runs from FirstUP (0) to LastDown (3) and indexes moves, so the captions must follow the
    // enum's order.
    for (int tag = FirstUP; tag <= LastDown; ++tag) {
        QAction* action = order->addAction(QString::fromUtf8(moves[tag]));
        // The direction is also stored on the action, so a handler can read it from the action
        // alone.
        action->setData(tag);
        connect(action, &QAction::triggered, this, [this, action, tag] {
            if (MicOrderMenuEvent)
                MicOrderMenuEvent(action, UserID, static_cast<TMoveDirec>(tag));
        });
    }
}

void TSubMenu::SetItemVisible(SubMenuEnum item, bool visible)
{
    if (QAction* action = Item(item))
        action->setVisible(visible);
}

QAction* TSubMenu::Item(SubMenuEnum item) const
{
    const auto it = items_.find(item);
    // An item that was never added gives null, and SetItemVisible then ignores it.
    return it == items_.end() ? nullptr : it->second;
}

} // namespace vlk
