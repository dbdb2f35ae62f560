// The entry dialog of the base list: the name and folder of a new entry ("n") or of the entry
// being edited ("k"). The folder is not tested here; the chooser tests it when the base is
// chosen.
#pragma once

#include "app/startup/field_dialog.h"

class QLineEdit;
class QPushButton;

namespace app {

class BaseListEditor;

class BaseEntryDialog : public FieldDialog
{
    Q_OBJECT
public:
    // `recno` is the entry the dialog was called on: the one edited, or for a new entry the
    // one whose folder is offered.
    BaseEntryDialog(BaseListEditor &list, QChar mode, uint32_t recno, QWidget *parent = nullptr);

    // Shows the dialog modally: the record number of the row written, or the one passed in
    // when the dialog was cancelled.
    uint32_t Execute();
    uint32_t result() const { return result_; }

    QLineEdit *nameEdit() const { return name_; }
    QLineEdit *folderEdit() const { return folder_; }
    QPushButton *okButton() const { return ok_; }

    // "OK": writes the entry and closes.
    void accept() override;

protected:
    void ctrlEnterPressed() override;

private:
    void fill();
    void pickFolder();

    BaseListEditor &list_;
    QChar mode_;
    uint32_t recno_;
    uint32_t result_;
    QLineEdit *name_;
    QLineEdit *folder_;
    QPushButton *ok_;
};

} // namespace app
