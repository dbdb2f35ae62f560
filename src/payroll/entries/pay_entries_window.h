// The window "Начисления-удержания расчетного месяца" of one employee (form id "FormZarVx",
// keyed by the personnel number as typed): the toolbar with the personnel-number field and the
// status panel, the collapsible edit panel, the grid of his rows and the totals panel. A thin
// view over PayEntries (the rows, the entry, save, delete, totals) and EntriesModel (the grid).
//
// Opened with mode 0 it browses; modes 1 to 3 start a new entry, a copy or a correction at
// once, and the window then works as an entry loop: after each save the focus goes to the
// personnel number, and leaving it with the next employee's number starts his new entry.
// Without right 9 an operator corrects days, hours, amounts and documents and copies rows, but
// chooses no payment type or cost code.
#pragma once

#include "gui/child_window.h"
#include "gui/services.h"
#include "payroll/entries/entries_model.h"
#include "payroll/entries/pay_entries.h"

#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;
class QVBoxLayout;

namespace gui {
class ButtonEdit;
class DateEdit;
class NumericEdit;
class Services;
class WindowHost;
} // namespace gui
namespace richtext {
class Document;
class DocumentView;
} // namespace richtext

namespace payroll {

class PayEntriesWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormZarVx";

    // The entries of the data module's current employee (CurrentKey), on the ZARVX row
    // `recNo` (0 or less: the first), in `openMode` (0 browse, 1 new, 2 copy, 3 correction).
    // nullptr when the base is not open or ZARVX cannot be read (the message was shown).
    static PayEntriesWindow *Execute(gui::WindowHost &host, int recNo, int openMode);
    ~PayEntriesWindow() override;

    PayEntries &logic() { return *entries_; }
    EntriesModel &model() { return *model_; }
    QTableView *grid() const { return grid_; }
    const richtext::Document &totalsDocument() const { return *totalsDoc_; }
    // Whether the edit panel shows an entry (its fields enabled, its heading shown).
    bool inEntry() const;

    // ---- the toolbar and the panel's buttons ----
    void SbNewClick();
    void SbCopyClick();
    void SbEditClick();
    void SbDeleteClick();
    void BitBtnOkClick();
    void BitBtnNoClick();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool enterMovesFocus(QWidget *focused) const override;
    bool escapeCloses(QWidget *focused) const override;
    bool saveKeyPressed() override;

private:
    PayEntriesWindow(gui::WindowHost &host, int openMode);
    void buildToolbar(QVBoxLayout *layout);
    void buildEditPanel(QVBoxLayout *layout);
    void buildGrid(QVBoxLayout *layout);
    void setColumnWidths();
    void wire();

    // What the Part's operations do on screen.
    void ShowTotals();
    void ShowCurrentRow();
    void showFields(const EntryFields &fields);
    void beginEntry(const EntryFields &fields);
    EntryFields typedFields() const;
    void EnableEditFields(bool on);
    void SetEditLook();
    void setBrowseLook();
    void selectCurrentInGrid();
    void rowsChanged();
    void typedTn(const QString &text);
    void leftTn();
    void leftVop(QWidget *next);
    void vopChanged();
    void focusChanged(QWidget *old, QWidget *now);
    MessageAt belowCurrentRow() const;

    gui::WindowHost &host_;
    std::unique_ptr<PayEntries> entries_;
    std::unique_ptr<EntriesModel> model_;
    std::unique_ptr<richtext::Document> totalsDoc_;
    bool ready_ = false;
    bool mayChooseTypes_ = true;
    mutable int lastKey_ = 0; // the last key pressed in the window

    gui::ButtonEdit *editTn_ = nullptr;
    QWidget *panelStop_ = nullptr;
    QLabel *image1_ = nullptr;
    QLabel *label8_ = nullptr;
    QFrame *groupBoxEdit_ = nullptr;
    QWidget *editBody_ = nullptr;
    QToolButton *collapse_ = nullptr;
    QLabel *labelInfo_ = nullptr;
    QLabel *link_ = nullptr;
    QLineEdit *editDay_ = nullptr;
    gui::NumericEdit *editHour_ = nullptr;
    gui::ButtonEdit *editVop_ = nullptr;
    QLineEdit *editMsgVop_ = nullptr;
    gui::NumericEdit *editSum_ = nullptr;
    gui::ButtonEdit *editZt_ = nullptr;
    QLineEdit *editMsgZt_ = nullptr;
    QComboBox *cbDoc_ = nullptr;
    QLineEdit *editDoc_ = nullptr;
    gui::DateEdit *datDoc_ = nullptr;
    QWidget *bitBtnOk_ = nullptr;
    QWidget *bitBtnNo_ = nullptr;
    QWidget *bitBtnClose_ = nullptr;
    QTableView *grid_ = nullptr;
    richtext::DocumentView *rv_ = nullptr;
};

// What payroll offers through gui::Services: the pay-month entries of the current employee.
gui::Services::Handlers PayEntriesHandlers(gui::WindowHost &host);

} // namespace payroll
