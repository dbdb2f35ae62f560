// The window "Архив данных" of one employee (form id "FormArchivTn", keyed by the personnel
// number as typed): the toolbar with the personnel-number field, the list of his archive months
// and the totals panel of the current month. A thin view over EmployeeArchive.
#pragma once

#include "gui/child_window.h"
#include "payroll/entries/entries_model.h"
#include "payroll/history/employee_archive.h"

#include <memory>

class QTableView;
class QToolButton;

namespace gui {
class ButtonEdit;
class WindowHost;
} // namespace gui
namespace richtext {
class Document;
class DocumentView;
} // namespace richtext

namespace payroll {

class EmployeeArchiveWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormArchivTn";

    // The archive of the data module's current employee (CurrentKey); "Не выбран сотрудник"
    // without one. nullptr when none opened (the message was shown).
    static EmployeeArchiveWindow *Execute(gui::WindowHost &host);
    ~EmployeeArchiveWindow() override;

    EmployeeArchive &logic() { return archive_; }
    QTableView *grid() const { return grid_; }
    const richtext::Document &totalsDocument() const { return *totalsDoc_; }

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
    bool enterMovesFocus(QWidget *focused) const override;

private:
    explicit EmployeeArchiveWindow(gui::WindowHost &host);
    void buildWidgets();
    void showRows();
    void ShowTotals();
    void UpdateButtons();
    void FormDeactivate();
    void SelectEmployee();

    gui::WindowHost &host_;
    EmployeeArchive archive_;
    std::unique_ptr<EntriesModel> model_;
    std::unique_ptr<richtext::Document> totalsDoc_;
    gui::ButtonEdit *editTn_ = nullptr;
    QTableView *grid_ = nullptr;
    richtext::DocumentView *rv_ = nullptr;
    QToolButton *sbCopy_ = nullptr;
    QToolButton *sbEdit_ = nullptr;
    QToolButton *sbListVop_ = nullptr;
    QToolButton *sbDelete_ = nullptr;
    bool showing_ = false;
};

} // namespace payroll
