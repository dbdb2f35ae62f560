// What the two list windows of the employee archive share ("Архив данных" and "Архив
// начислений"): the toolbar, the grid of the rows with the totals panel under it, the model over
// the logic's rows, and showing them again with the current row selected, the totals and the
// buttons that need a row.
#pragma once

#include "gui/child_window.h"
#include "payroll/entries/entries_model.h"
#include "payroll/entries/pay_rows_view.h"
#include "payroll/history/employee_archive.h"

#include <QList>

#include <memory>
#include <vector>

class QTableView;
class QToolBar;
class QToolButton;

namespace data {
class TDMform;
}
namespace gui {
class WindowHost;
}
namespace richtext {
class Document;
class DocumentView;
} // namespace richtext

namespace payroll {

class ArchiveListWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    ~ArchiveListWindow() override;

    QTableView *grid() const { return grid_; }
    const richtext::Document &totalsDocument() const { return *totalsDoc_; }

protected:
    ArchiveListWindow(const char *formId, gui::WindowHost &host);

    // Execute's last steps: the caption; the model over the logic's rows and columns (the
    // logic outlives the window's grid), where a move sets the logic's current row and calls
    // rowChanged; the rows shown; the window shown in the host with the grid focused.
    void showOpened(data::TDMform &dm, GridRows &rows, const std::vector<EntryColumn> &columns,
                    const QString &caption);
    // Whether showOpened has run (activation before it has nothing to show).
    bool opened() const { return model_ != nullptr; }
    // The rows read again: the current row selected, the totals and the buttons shown.
    void showRows();

    // The logic's part.
    virtual int currentRow() const = 0;
    virtual void setCurrentRow(int row) = 0;
    virtual ArchiveTotals totals() = 0;
    virtual void rowChanged() {}
    // The toolbar's buttons as the grid's keys press them (GridKeyOf); Enter opens the row.
    virtual void newRow() = 0;
    virtual void editRow() = 0;
    virtual void openRow() = 0;
    virtual void deleteRow() = 0;
    // The button a grid key presses, pressed; false for a key that presses none.
    bool dispatchGridKey(GridKey key);

    bool eventFilter(QObject *watched, QEvent *event) override;
    bool enterMovesFocus(QWidget *focused) const override;

    gui::WindowHost &host_;
    QToolBar *bar_ = nullptr;
    QTableView *grid_ = nullptr;
    // Enabled only while there are rows.
    QList<QToolButton *> rowButtons_;
    bool showing_ = false; // the grid is being filled from the logic

    void ShowTotals();

private:
    std::unique_ptr<EntriesModel> model_;
    std::unique_ptr<richtext::Document> totalsDoc_;
    richtext::DocumentView *rv_ = nullptr;
};

} // namespace payroll
