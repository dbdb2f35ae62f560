// The two windows the employee archive opens: "Архив начислений" (form id "FormArchivTnRas"),
// the rows of one archive month over ArchiveMonthRows, entered and corrected in the
// statement-line window in archive mode; and "Новый месяц архива" (form id "FormArchivTnIns"),
// a month added empty or as a copy over ArchiveMonthAdd.
#pragma once

#include "gui/child_window.h"
#include "payroll/history/archive_list_window.h"
#include "payroll/history/archive_month_add.h"
#include "payroll/history/archive_month_rows.h"

class QComboBox;
class QLineEdit;

namespace gui {
class WindowHost;
}

namespace payroll {

class ArchiveMonthRowsWindow : public ArchiveListWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormArchivTnRas";

    // The rows of the month (yyyymm) of employee tn. nullptr when ZARARC cannot be read.
    static ArchiveMonthRowsWindow *Execute(gui::WindowHost &host, const QString &month, qint64 tn);

    ArchiveMonthRows &logic() { return rows_; }

    void SbNewClick();
    void SbCopyClick();
    void SbEditClick();
    void SbDeleteClick();
    // FormActivate: the rows and totals read again (a line saved meanwhile shows).
    void FormActivate();
    void refreshRows() override { FormActivate(); }

protected:
    bool event(QEvent *event) override;
    int currentRow() const override { return rows_.currentRow(); }
    void setCurrentRow(int row) override { rows_.setCurrentRow(row); }
    ArchiveTotals totals() override { return rows_.totals(); }
    void newRow() override { SbNewClick(); }
    void editRow() override { SbEditClick(); }
    void openRow() override { SbEditClick(); }
    void deleteRow() override { SbDeleteClick(); }

private:
    explicit ArchiveMonthRowsWindow(gui::WindowHost &host);
    void buildWidgets();
    void openLine(QChar mode);

    ArchiveMonthRows rows_;
};

class ArchiveMonthAddWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormArchivTnIns";

    // A month of employee tn: mode 'n' empty, 'c' a copy of the ARCHIV row recNo.
    static ArchiveMonthAddWindow *Execute(gui::WindowHost &host, qint64 tn, uint32_t recNo,
                                          QChar mode);

    ArchiveMonthAdd &logic() { return add_; }
    void BitBtn1Click(); // "Сохранить"

private:
    explicit ArchiveMonthAddWindow(gui::WindowHost &host);
    void buildWidgets();

    gui::WindowHost &host_;
    ArchiveMonthAdd add_;
    QLineEdit *editTn_ = nullptr;
    QLineEdit *editYear_ = nullptr;
    QComboBox *cbMes_ = nullptr;
    QWidget *save_ = nullptr;
};

} // namespace payroll
