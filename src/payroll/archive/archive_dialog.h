// "Архивирование данных": the modal dialog of the main window's "Сохранить в архиве". It shows
// what the archive holds and the name it gets today, takes the name, a password and whether last
// month's closing archive goes inside, packs the base (BaseArchiver) with the main window's
// gauge in its status bar, and then offers to copy the archive elsewhere.
//
// While the dialog is open every other window of this workstation is closed and the base's
// tables stay closed; closing the dialog opens them again.
#pragma once

#include "payroll/archive/archive_frame.h"
#include "payroll/archive/base_archiver.h"

class QCheckBox;

namespace payroll {

class ArchiveDialog : public ArchiveFrame
{
    Q_OBJECT
public:
    static constexpr const char *kHelpTopic = "zarbackup.htm";

    // The main window's "Сохранить в архиве": the program's own windows closed first (after
    // saying so), then the dialog shown modally and freed. False when a window stayed open.
    static bool Execute(gui::WindowHost &host, QWidget *parent);

    ArchiveDialog(gui::WindowHost &host, QWidget *parent = nullptr, ArchiveDialogHooks hooks = {});

    // "Создать архив".
    void Button1Click();

    QLineEdit *nameEdit() const { return name_; }
    QCheckBox *lastMonthBox() const { return lastMonth_; }
    QPushButton *createButton() const { return create_; }
    // What the dialog found when it opened.
    const ArchiveOpening &opening() const { return opening_; }

private:
    void Opened() override;
    void ShowArchiveRefusal();
    void setBusy(bool busy);

    BaseArchiver archiver_;
    ArchiveOpening opening_;
    QLineEdit *name_;
    QCheckBox *lastMonth_;
    QPushButton *create_;
};

} // namespace payroll
