// The window "Ввод доходов с предыдущего места работы" (form id "FormAddDohod", keyed by the
// personnel number it was opened for) over PreviousIncome: 36 month boxes in three yearly
// columns with their totals, the year spinner and the employee.
#pragma once

#include "payroll/history/opening_window.h"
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

class PreviousIncomeWindow : public OpeningDataWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormAddDohod";

    // The window of the data module's current employee; "Не выбран сотрудник" without one, and
    // the open window of the same employee is brought forward instead. nullptr when none opened.
    static PreviousIncomeWindow *Execute(gui::WindowHost &host);

    PreviousIncome &logic() { return income_; }
    gui::NumericEdit *box(int n) const { return boxes_[size_t(n)]; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    qint64 employee() const override { return income_.employee(); }
    QString employeeName() const override { return income_.employeeName(); }
    int year() const override { return income_.year(); }
    bool mayLeave(QObject *control) override { return income_.mayLeaveMonths(control); }
    void changeYear(int year) override { income_.setYear(year); }
    bool changeEmployee(const QString &text, QObject *control) override;
    bool saveAll(QObject *control) override { return income_.save(control); }
    void showMonths() override;

private:
    explicit PreviousIncomeWindow(gui::WindowHost &host);
    void buildWidgets();
    void showTotals();
    void boxChanged(int n);

    PreviousIncome income_;
    QLabel *vopLabel_ = nullptr;
    std::array<QLabel *, PreviousIncome::kMonths> labels_{};
    std::array<gui::NumericEdit *, PreviousIncome::kMonths> boxes_{};
    std::array<QLabel *, 3> totalLabels_{};
    std::array<QLineEdit *, 3> totals_{};
};

} // namespace payroll
