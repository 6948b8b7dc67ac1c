/*
 * Builds a non-blocking list of the members watching the local member's private mic and turns a
 * press of "删除" into a number handed to OnDelete. AddViewer writes each row as "number nickname",
 * and the delete handler reads the number back from the text before the first space, so both must
 * keep that shape.
 */
#include "room/ui/frmPriMicMng.h"

#include "shell/TextHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vlk {

TfrmPriMicMng::TfrmPriMicMng(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmPriMicMng");
    // Qt deletes the dialog once it is closed, so whoever holds the pointer must not use it after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle("私麦管理");

    auto* caption = new QLabel("正在观看你私麦的用户：", this);
    LsbPriMicMng = new QListWidget(this);
    LsbPriMicMng->setObjectName("LsbPriMicMng");
    LsbPriMicMng->setSelectionMode(QAbstractItemView::ExtendedSelection);
    btnDelete = new QPushButton("删除", this);
    btnDelete->setObjectName("btnDelete");
    btnDelete->setAutoDefault(false);
    btnClose = new QPushButton("关闭", this);
    btnClose->setObjectName("btnClose");
    btnClose->setAutoDefault(false);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmPriMicMng::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addWidget(caption);
    layout->addWidget(LsbPriMicMng, 1);
    layout->addLayout(buttons);
    resize(280, 320);
}

void TfrmPriMicMng::AddViewer(int32_t number, const QString& nickName)
{
    LsbPriMicMng->addItem(QString::number(number) + ' ' + nickName);
}

void TfrmPriMicMng::btnDeleteClick()
{
    // The last selected row in list order.
    int row = -1;
    // Scans from the bottom and stops at the first selected row; with rows 1 and 3 selected, row 3
    // is removed.
    for (int i = LsbPriMicMng->count() - 1; i >= 0 && row < 0; --i)
        if (LsbPriMicMng->item(i)->isSelected())
            row = i;
    if (row < 0)
        return;
    const QString text = LsbPriMicMng->item(row)->text();
    // A row whose first word is not a number is still removed, but OnDelete is not called for it.
    const std::optional<int32_t> number = ParseInt(text.section(' ', 0, 0).toStdString());
    delete LsbPriMicMng->takeItem(row);
    if (number && OnDelete)
        OnDelete(*number);
}

} // namespace vlk
