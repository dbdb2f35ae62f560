// The timesheet's bulk fill window ("Инициализация табельных данных"): the departments of the
// book to tick, all of them, the field's caption, the value, whether only employees marked for
// calculation count, and "Продолжить", which asks and then fills (TimesheetFill). The window
// stays open after a run; Esc closes it, Enter moves to the next control.
#pragma once

#include "lists/window/timesheet_fill.h"

#include "gui/child_window.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace gui {
class NumericEdit;
class WindowHost;
} // namespace gui

namespace lists {

class TimesheetFillWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    // Opens the window for the employee table's field and shows it in the host; a read-only
    // column's field is shown but not filled.
    static TimesheetFillWindow *Execute(gui::WindowHost &host, const QString &fieldName,
                                        bool readOnly = false);

    const FillField &field() const { return field_; }
    QTreeWidget *departments() const { return departments_; }
    QCheckBox *allDepartments() const { return all_; }
    QLineEdit *captionEdit() const { return caption_; }
    gui::NumericEdit *valueEdit() const { return value_; }
    QCheckBox *onlyCalculated() const { return onlyCalculated_; }
    QPushButton *continueButton() const { return continue_; }
    // The last run's result.
    const TimesheetFill::Result &lastRun() const { return lastRun_; }

    // "Продолжить": asks, then fills.
    void BitBtn1Click();
    QSize sizeHint() const override;

private:
    TimesheetFillWindow(gui::WindowHost &host, const QString &fieldName, bool readOnly);
    void buildWidgets();
    void fill();
    void cbOtdAllClick();
    void UpdateContinue();
    FillChoice choice() const;

    gui::WindowHost &host_;
    TimesheetFill logic_;
    FillField field_;
    TimesheetFill::Result lastRun_;
    bool ticking_ = false;
    QTreeWidget *departments_ = nullptr;
    QCheckBox *all_ = nullptr;
    QLineEdit *caption_ = nullptr;
    gui::NumericEdit *value_ = nullptr;
    QCheckBox *onlyCalculated_ = nullptr;
    QPushButton *continue_ = nullptr;
};

} // namespace lists
