// The window "Ввод данных с начала года" (form id "FormStartDohod", keyed by the personnel
// number it was opened for) over YearStart: twelve month tabs of three counts, the
// single-parent mark and three amounts, the year, the employee and the two copy-forward boxes.
#pragma once

#include "payroll/history/opening_window.h"
#include "payroll/history/year_start.h"

#include <array>

class QCheckBox;
class QSpinBox;
class QTabWidget;

namespace gui {
class NumericEdit;
class WindowHost;
} // namespace gui

namespace payroll {

class YearStartWindow : public OpeningDataWindow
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

protected:
    qint64 employee() const override { return data_.employee(); }
    QString employeeName() const override { return data_.employeeName(); }
    int year() const override { return data_.year(); }
    bool mayLeave(QObject *control) override { return data_.mayLeave(control); }
    void changeYear(int year) override { data_.setYear(year); }
    bool changeEmployee(const QString &text, QObject *control) override;
    bool saveAll(QObject *control) override { return data_.save(control); }
    void showMonths() override;

private:
    explicit YearStartWindow(gui::WindowHost &host);
    void buildWidgets();
    QWidget *buildMonth(int m);

    YearStart data_;
    QTabWidget *tabs_ = nullptr;
    QCheckBox *cbDan_ = nullptr;
    QCheckBox *cbNac_ = nullptr;
    std::array<std::array<QSpinBox *, YearStart::kCounts>, YearStart::kMonths> counts_{};
    std::array<QCheckBox *, YearStart::kMonths> onePar_{};
    std::array<std::array<gui::NumericEdit *, YearStart::kAmounts>, YearStart::kMonths> amounts_{};
};

} // namespace payroll
