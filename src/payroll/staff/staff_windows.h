// The windows of the staff schedule, each thin over the logic of staff_schedule.h and
// staff_change.h:
//  - StaffScheduleWindow "Штатное расписание" (form id "FormManTable"): the units with new, copy,
//    edit, delete, "Изменения" (a change order for the current unit) and "Форма Т-3";
//  - StaffUnitWindow (form id "FormManTableKor"): one unit, new ("Новая штатная единица"), copy
//    or edit ("Корректировка");
//  - StaffChangeWindow "Изменения в штатном расписании" (form id "FormManTablePr"): a change
//    order, new for a unit or an existing order.
// The unit and change windows are not modal: the schedule reads its units again when it is
// activated.
#pragma once

#include "gui/child_window.h"
#include "payroll/staff/staff_change.h"
#include "payroll/staff/staff_schedule.h"

#include <map>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace gui {
class DateEdit;
class NumericEdit;
class WindowHost;
} // namespace gui

namespace payroll {

class StaffScheduleWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormManTable";

    // Brings an open schedule forward, else opens it. nullptr when brought forward or when
    // MANTABLE cannot be opened (the message was shown).
    static StaffScheduleWindow *Execute(gui::WindowHost &host);

    QTableWidget *grid() const { return grid_; }
    QToolButton *button(const QString &name) const;
    const std::vector<StaffUnit> &units() const { return units_; }
    // The unit of the current row; recNo 0 when the list is empty.
    StaffUnit currentUnit() const;

    void Refresh();
    void NewUnit();
    void CopyUnit();
    void EditUnit();
    void DeleteUnit();
    void ChangeOrder();
    void StaffForm();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool enterMovesFocus(QWidget *focused) const override;

private:
    explicit StaffScheduleWindow(gui::WindowHost &host);
    void buildWidgets();
    void UpdateButtons();
    bool handleKey(int key);

    gui::WindowHost &host_;
    StaffSchedule schedule_;
    std::vector<StaffUnit> units_;
    QTableWidget *grid_ = nullptr;
    std::map<QString, QToolButton *> buttons_;
};

class StaffUnitWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormManTableKor";

    // Mode 'n' a new unit in the current unit's department, 'c' a copy of it, 'k' the unit
    // itself. nullptr when MANTABLE cannot be opened.
    static StaffUnitWindow *Execute(gui::WindowHost &host, const StaffUnit &current, QChar mode);

    QComboBox *departmentBox() const { return nc_; }
    QComboBox *positionBox() const { return dolj_; }
    QComboBox *salaryKindBox() const { return cbOkl_; }
    gui::NumericEdit *fromBox() const { return from_; }
    gui::NumericEdit *toBox() const { return to_; }
    gui::NumericEdit *unitsBox() const { return units_; }
    gui::NumericEdit *freeBox() const { return free_; }
    QPushButton *saveButton() const { return save_; }

    // "Свободно" left: not above "Ставок всего".
    void FreeLeft();
    void Save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool saveKeyPressed() override;

private:
    StaffUnitWindow(gui::WindowHost &host, QChar mode);
    void buildWidgets();
    void showUnit(const StaffUnit &unit);
    static void fillBook(QComboBox *box, const std::vector<BookEntry> &entries, int code);

    gui::WindowHost &host_;
    StaffSchedule schedule_;
    QChar mode_;
    uint32_t recNo_ = 0;
    bool copyTo_ = false; // "от" is copied into "до" while "до" was empty on entering "от"
    QComboBox *nc_ = nullptr;
    QComboBox *dolj_ = nullptr;
    QComboBox *cbOkl_ = nullptr;
    gui::NumericEdit *from_ = nullptr;
    gui::NumericEdit *to_ = nullptr;
    gui::NumericEdit *units_ = nullptr;
    gui::NumericEdit *free_ = nullptr;
    QPushButton *save_ = nullptr;
    QPushButton *close_ = nullptr;
};

class StaffChangeWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormManTablePr";

    // Mode 'n' a new order for the MANTABLE row recNo, 'k' the order of the KADRS row recNo.
    // nullptr when the row cannot be read (the message was shown, or "Не найден приказ").
    static StaffChangeWindow *Execute(gui::WindowHost &host, QChar mode, uint32_t recNo);

    StaffChangeOrder &order() { return order_; }
    QLineEdit *numberBox() const { return number_; }
    gui::DateEdit *dateBox() const { return date_; }
    QLineEdit *departmentBox() const { return nc_; }
    QLineEdit *positionBox() const { return dolj_; }
    gui::NumericEdit *unitsBox() const { return units_; }
    QLineEdit *commentBox() const { return msg_; }
    QPushButton *saveButton() const { return save_; }
    QPushButton *printButton() const { return print_; }

    void Save();
    void Print();

protected:
    bool saveKeyPressed() override;

private:
    StaffChangeWindow(gui::WindowHost &host);
    void buildWidgets();
    void showOrder();

    gui::WindowHost &host_;
    StaffChangeOrder order_;
    StaffSchedule names_;
    QLineEdit *number_ = nullptr;
    gui::DateEdit *date_ = nullptr;
    QLineEdit *nc_ = nullptr;
    QLineEdit *dolj_ = nullptr;
    QComboBox *cbOkl_ = nullptr;
    gui::NumericEdit *from_ = nullptr;
    gui::NumericEdit *to_ = nullptr;
    gui::NumericEdit *units_ = nullptr;
    QLineEdit *msg_ = nullptr;
    QPushButton *save_ = nullptr;
    QPushButton *close_ = nullptr;
    QPushButton *print_ = nullptr;
};

} // namespace payroll
