// The window "Ввод доходов с предыдущего места работы" (form id "FormAddDohod", keyed by the
// personnel number it was opened for) over PreviousIncome: 36 month boxes in three yearly
// columns with their totals, the year spinner and the employee.
#pragma once

#include "gui/child_window.h"
#include "payroll/history/previous_income.h"

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace gui {
class ButtonEdit;
class NumericEdit;
class WindowHost;
} // namespace gui

namespace payroll {

class PreviousIncomeWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormAddDohod";

    // The window of the data module's current employee; "Не выбран сотрудник" without one, and
    // the open window of the same employee is brought forward instead. nullptr when none opened.
    static PreviousIncomeWindow *Execute(gui::WindowHost &host);

    PreviousIncome &logic() { return income_; }
    gui::NumericEdit *box(int n) const { return boxes_[size_t(n)]; }

    void SaveClick(); // "Записать"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool saveKeyPressed() override;

private:
    explicit PreviousIncomeWindow(gui::WindowHost &host);
    void buildWidgets();
    void showMonths();
    void showTotals();
    void boxChanged(int n);
    void yearChanged(int year);
    void leftTn();

    gui::WindowHost &host_;
    PreviousIncome income_;
    bool showing_ = false; // the boxes are being filled from the logic
    bool saved_ = false;   // "Записать" closes without the question
    gui::ButtonEdit *editTn_ = nullptr;
    QLineEdit *editFio_ = nullptr;
    QSpinBox *year_ = nullptr;
    QLabel *vopLabel_ = nullptr;
    std::array<QLabel *, PreviousIncome::kMonths> labels_{};
    std::array<gui::NumericEdit *, PreviousIncome::kMonths> boxes_{};
    std::array<QLabel *, 3> totalLabels_{};
    std::array<QLineEdit *, 3> totals_{};
};

} // namespace payroll
