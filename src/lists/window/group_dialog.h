// The group dialog of the grouped lists: "Создать группу" makes a group in the group the list
// shows, "Править группу" renames one. The code is shown, never typed: a new group's code is
// taken again under the table's header lock with the append (data::AppendWithNextCod), so two
// workstations never make two groups with one code. Renaming writes the name only; the group
// stays where it is.
#pragma once

#include "gui/child_window.h"

class QLineEdit;
class QPushButton;

namespace data {
class TDMform;
}

namespace lists {

// What the dialog writes, without widgets. Each returns the group row's record number, 0 when
// nothing was written (the message was shown: a table that cannot be opened, a row another
// workstation holds, a failed write).
uint32_t CreateGroup(data::TDMform &dm, const QString &kind, qint64 parent, const QString &name);
uint32_t RenameGroup(data::TDMform &dm, const QString &kind, uint32_t recNo, const QString &name);

class TFormAddFolder : public gui::ChildWindow
{
    Q_OBJECT
public:
    // Mode 'n' a new group in `parent`; 'k' the group row `recNo`. Shows the window in the host.
    static TFormAddFolder *Execute(gui::WindowHost &host, const QString &kind, qint64 parent,
                                   QChar mode, uint32_t recNo);

    QLineEdit *nameEdit() const { return editName_; }
    QLineEdit *codeEdit() const { return editCod_; }
    // "Записать": writes, hands the row back to the list (ReselectRow) and closes; a refused
    // write keeps the window open.
    void BitBtn1Click();

protected:
    bool saveKeyPressed() override;

private:
    TFormAddFolder(gui::WindowHost &host, const QString &kind, qint64 parent, QChar mode,
                   uint32_t recNo);

    gui::WindowHost &host_;
    QString kind_;
    qint64 parent_;
    QChar mode_;
    uint32_t recNo_;
    QLineEdit *editCod_ = nullptr;
    QLineEdit *editName_ = nullptr;
};

} // namespace lists
