#pragma once
// TfrmShortcut_Edit: the dialog in which the member edits the quick phrases: numbered rows, add,
// change, delete, and save (which replaces the phrase file and closes with OK). Closing it any
// other way drops the changes.
#include "chat/ShortcutEdit.h"

#include <QDialog>

class QTreeWidget;

namespace vlk {

class TfrmShortcut_Edit : public QDialog {
    Q_OBJECT
public:
    // path: the phrase file (TShortcut::FilePath).
    TfrmShortcut_Edit(const std::string& path, QWidget* parent = nullptr);

    QTreeWidget* Rows() const { return lvRows; }
    void btnAddClick();
    void btnChangeClick();
    void btnDeleteClick();
    void btnSaveClick();

private:
    // The input dialog for a phrase; a trimmed, non-empty answer goes to answered.
    void AskPhrase(const QString& initial, std::function<void(const std::string& answer)> answered);
    void ShowRows(int selected);

    TShortcutEdit edit_;
    QTreeWidget* lvRows;
};

} // namespace vlk
