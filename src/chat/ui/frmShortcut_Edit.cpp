/*
 * Builds the quick-phrase editing dialog: a numbered two-column list beside a column of add,
 * change, delete and save buttons, all working on the TShortcutEdit member edit_. Each edit asks
 * edit_ for the change, and only when edit_ reports success is the whole list rebuilt from
 * edit_.Rows() with the affected row made current. Phrase input goes through a QInputDialog opened
 * with open(), so add and change finish in a callback after the click handler has returned. Save
 * accepts the dialog on success and otherwise shows a warning, leaving the edits in place.
 */
#include "chat/ui/frmShortcut_Edit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vlk {

TfrmShortcut_Edit::TfrmShortcut_Edit(const std::string& path, QWidget* parent) : QDialog(parent), edit_(path)
{
    setObjectName("frmShortcut_Edit");
    setWindowTitle("编辑快捷回复内容");
    resize(420, 300);

    auto* label = new QLabel("快捷回复内容：", this);
    lvRows = new QTreeWidget(this);
    lvRows->setObjectName("lvRows");
    lvRows->setColumnCount(2);
    lvRows->setHeaderLabels({"序号", "内容"});
    lvRows->setRootIsDecorated(false);
    lvRows->setAlternatingRowColors(true);
    lvRows->header()->setStretchLastSection(true);
    lvRows->setColumnWidth(0, 48);
    // A double-click on a row does the same as the change button, acting on whichever row is
    // current.
    connect(lvRows, &QTreeWidget::itemDoubleClicked, this, [this] { btnChangeClick(); });

    auto* buttons = new QVBoxLayout;
    // Each entry holds an object name, a caption and a member handler; the loop below makes one
    // button per entry in this order, so this order is the order on screen.
    const struct {
        const char* name;
        const char* text;
        void (TfrmShortcut_Edit::*click)();
    } kButtons[] = {{"btnAdd", "添加", &TfrmShortcut_Edit::btnAddClick},
                    {"btnChange", "修改", &TfrmShortcut_Edit::btnChangeClick},
                    {"btnDelete", "删除", &TfrmShortcut_Edit::btnDeleteClick},
                    {"btnSave", "保存", &TfrmShortcut_Edit::btnSaveClick}};
    for (const auto& b : kButtons) {
        auto* button = new QPushButton(b.text, this);
        button->setObjectName(b.name);
        // With auto-default off, a button does not become the default button just because it has
        // the focus.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.click);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);

    auto* body = new QHBoxLayout;
    body->addWidget(lvRows, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(body, 1);
    // Fills the list from the rows edit_ holds, with no row current.
    ShowRows(-1);
}

// Every row is rebuilt and numbered from 1, so a list index always equals the index into
// edit_.Rows(); an out-of-range selected, such as -1, leaves no row current.
void TfrmShortcut_Edit::ShowRows(int selected)
{
    lvRows->clear();
    const auto& rows = edit_.Rows();
    for (size_t i = 0; i < rows.size(); ++i)
        new QTreeWidgetItem(lvRows, {QString::number(i + 1), QString::fromStdString(rows[i])});
    if (selected >= 0 && selected < lvRows->topLevelItemCount())
        lvRows->setCurrentItem(lvRows->topLevelItem(selected));
}

void TfrmShortcut_Edit::AskPhrase(const QString& initial, std::function<void(const std::string& answer)> answered)
{
    // The input dialog is a child of this form and deletes itself when closed; answered runs only
    // when textValueSelected fires, which does not happen on cancel.
    auto* dialog = new QInputDialog(this);
    dialog->setObjectName("dlgPhrase");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle("添加自定义语句");
    dialog->setLabelText("请输入自定义语句:");
    dialog->setTextValue(initial);
    connect(dialog, &QInputDialog::textValueSelected, this,
            [answered = std::move(answered)](const QString& text) { answered(text.toStdString()); });
    // open() returns at once, so the click handler that called AskPhrase ends before any answer
    // arrives.
    dialog->open();
}

void TfrmShortcut_Edit::btnAddClick()
{
    // A new phrase goes last, so index size-1 becomes current: with 3 rows before the add, index 3
    // (shown as number 4) is selected.
    AskPhrase({}, [this](const std::string& answer) {
        if (edit_.Add(answer))
            ShowRows(static_cast<int>(edit_.Rows().size()) - 1);
    });
}

void TfrmShortcut_Edit::btnChangeClick()
{
    // -1 when no row is current, and then the change does nothing.
    const int row = lvRows->currentItem() ? lvRows->indexOfTopLevelItem(lvRows->currentItem()) : -1;
    if (row < 0)
        return;
    // The input starts with the row's present text, and row is captured by value for the callback.
    AskPhrase(QString::fromStdString(edit_.Rows()[row]), [this, row](const std::string& answer) {
        if (edit_.Change(row, answer))
            ShowRows(row);
    });
}

void TfrmShortcut_Edit::btnDeleteClick()
{
    const int row = lvRows->currentItem() ? lvRows->indexOfTopLevelItem(lvRows->currentItem()) : -1;
    // row may be -1 here, and the list is rebuilt only if Delete reports success. The same index
    // then stays selected, or the new last one: deleting index 3 of 5 rows selects index 3,
    // deleting index 3 of 4 selects index 2, and deleting the only row gives -1, so nothing is
    // selected.
    if (edit_.Delete(row))
        ShowRows(std::min(row, static_cast<int>(edit_.Rows().size()) - 1));
}

void TfrmShortcut_Edit::btnSaveClick()
{
    // On success the dialog closes with accept, so the caller sees OK.
    if (edit_.Save()) {
        accept();
        return;
    }
    // On failure the dialog stays open with its edits; the warning uses this dialog's title and
    // deletes itself when closed.
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), "快捷回复内容保存失败，请稍后再试。",
                                QMessageBox::Ok, this);
    box->setObjectName("msgSaveFailed");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace vlk
