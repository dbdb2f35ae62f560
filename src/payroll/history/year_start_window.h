// The window "Ввод данных с начала года" (form id "FormStartDohod", keyed by the personnel
// number it was opened for) over YearStart: twelve month tabs of three counts, the
// single-parent mark and three amounts, the year, the employee and the two copy-forward boxes.
#pragma once

#include "gui/child_window.h"
#include "payroll/history/year_start.h"

#include <array>

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;

namespace gui {
class ButtonEdit;
class NumericEdit;
class WindowHost;
} // namespace gui

namespace payroll {

class YearStartWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormStartDohod";

    // The window of the data module's current employee; "Не выбран сотрудник" without one, and
    // the open window of the same employee is brought forward instead. nullptr when none opened.
    static YearStartWindow *Execute(gui::WindowHost &host);

    YearStart &logic() { return data_; }
    QTabWidget *tabs() const { return tabs_; }
    QSpinBox *count(int m, int k) const { return counts_[size_t(m)][size_t(k)]; }
    QCheckBox *onePar(int m) const { return onePar_[size_t(m)]; }
    gui::NumericEdit *amount(int m, int k) const { return amounts_[size_t(m)][size_t(k)]; }

    void SaveClick(); // "Записать"

protected:
    void closeEvent(QCloseEvent *event) override;
    bool saveKeyPressed() override;

private:
    explicit YearStartWindow(gui::WindowHost &host);
    void buildWidgets();
    QWidget *buildMonth(int m);
    void showMonths();
    void yearChanged(int year);
    void leftTn();

    gui::WindowHost &host_;
    YearStart data_;
    bool showing_ = false; // the controls are being filled from the logic
    bool saved_ = false;   // "Записать" closes without the question
    gui::ButtonEdit *editTn_ = nullptr;
    QLineEdit *editFio_ = nullptr;
    QSpinBox *year_ = nullptr;
    QTabWidget *tabs_ = nullptr;
    QCheckBox *cbDan_ = nullptr;
    QCheckBox *cbNac_ = nullptr;
    std::array<std::array<QSpinBox *, YearStart::kCounts>, YearStart::kMonths> counts_{};
    std::array<QCheckBox *, YearStart::kMonths> onePar_{};
    std::array<std::array<gui::NumericEdit *, YearStart::kAmounts>, YearStart::kMonths> amounts_{};
};

} // namespace payroll
