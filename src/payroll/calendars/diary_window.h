// "Рабочие календари за ...": the window of the main window's "Рабочие календари", a new one at
// every call. It shows one month of one calendar (WorkCalendar) as a grid of six weeks: a flat
// day button and an hour field per day, weekdays down the left, the month's working days and
// hours below. Every change is written when it is made: a day's hours when its field is left
// (and before the month, the calendar or the window changes), the day length when its field is
// left and the user confirms. Page Up shows the next month, Page Down the previous one.
#pragma once

#include "gui/child_window.h"
#include "payroll/calendars/work_calendar.h"

#include <array>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace gui {
class WindowHost;
}

namespace payroll {

class DiaryWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormDiary";
    static constexpr const char *kHelpTopic = "zardiary.htm";

    // A new window on calendar 1 and the pay month, shown in the host; nullptr while no base is
    // open or when KALEN cannot be opened (the message was shown).
    static DiaryWindow *Execute(gui::WindowHost &host);

    explicit DiaryWindow(gui::WindowHost &host);
    ~DiaryWindow() override;

    WorkCalendar &calendar() { return calendar_; }
    QToolButton *dayButton(int slot) const { return slots_[size_t(slot - 1)].button; }
    QLineEdit *hourField(int slot) const { return slots_[size_t(slot - 1)].field; }
    QSpinBox *calendarField() const { return number_; }
    QDoubleSpinBox *dayLengthField() const { return length_; }
    QLabel *daysLabel() const { return days_; }
    QLabel *hoursLabel() const { return hours_; }

    // The navigation buttons.
    void sbMonthDecClick();
    void sbMonthIncClick();
    void sbYearDecClick();
    void sbYearIncClick();
    void sbNowClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool saveKeyPressed() override;

private:
    struct Slot
    {
        QToolButton *button = nullptr;
        QLineEdit *field = nullptr;
    };

    QWidget *buildGrid();
    QWidget *buildNavigation();
    // Shows the calendar's current month; with `length` the day-length field follows it.
    void ShowMonth(bool length);
    void showTotals();
    // Writes the hours of the slot's field when they differ from the day's (SaveDay).
    void SaveDay(int slot);
    // The hour field that has the focus is saved before anything else changes.
    void saveFocusedDay();
    void RxSpinEdit1Change();
    void RxSpinEdit2Exit();
    void hover(QToolButton *button, bool over);
    // Moves after the focused day was saved, then shows the month anew.
    template <typename Move> void navigate(Move move);

    gui::WindowHost &host_;
    WorkCalendar calendar_;
    std::array<Slot, MonthGrid::kSlots> slots_;
    QSpinBox *number_;
    QDoubleSpinBox *length_;
    QLabel *days_;
    QLabel *hours_;
    QPushButton *save_;
    QPushButton *close_;
    QPushButton *help_;
    bool muted_ = false;
};

} // namespace payroll
