// The window "Архив данных" of one employee (form id "FormArchivTn", keyed by the personnel
// number as typed): the toolbar with the personnel-number field, the list of his archive months
// and the totals panel of the current month. A thin view over EmployeeArchive.
#pragma once

#include "payroll/history/archive_list_window.h"
#include "payroll/history/employee_archive.h"

class QKeyEvent;
class QToolButton;

namespace gui {
class ButtonEdit;
class WindowHost;
} // namespace gui

namespace payroll {

class EmployeeArchiveWindow : public ArchiveListWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormArchivTn";

    // The archive of the data module's current employee (CurrentKey); "Не выбран сотрудник"
    // without one. nullptr when none opened (the message was shown).
    static EmployeeArchiveWindow *Execute(gui::WindowHost &host);

    EmployeeArchive &logic() { return archive_; }

    void SbNewClick();
    void SbCopyClick();
    void SbEditClick();    // "Данные"
    void SbListVopClick(); // "Расчеты"
    void SbDeleteClick();
    // FormActivate: the list read again, the month just added made current.
    void FormActivate();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    int currentRow() const override { return archive_.currentRow(); }
    void setCurrentRow(int row) override { archive_.setCurrentRow(row); }
    ArchiveTotals totals() override { return archive_.totals(); }
    void rowChanged() override { ShowTotals(); }
    void newRow() override { SbNewClick(); }
    void editRow() override { SbEditClick(); }
    void openRow() override { SbListVopClick(); }
    void deleteRow() override { SbDeleteClick(); }

private:
    explicit EmployeeArchiveWindow(gui::WindowHost &host);
    void buildWidgets();
    void FormDeactivate();
    void SelectEmployee();
    // F2, F4 and F8 press their buttons from the personnel-number field too.
    static bool actsFromTheNumber(const QKeyEvent *k);

    EmployeeArchive archive_;
    gui::ButtonEdit *editTn_ = nullptr;
};

} // namespace payroll
