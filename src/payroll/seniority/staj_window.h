// "Расчет трудового стажа": the window of the main window's "Расчет трудового стажа", a new one
// at every call. The user types the periods of a work record book (start and end), the window
// checks each (StajPeriods::CheckInterval) and lists it with a tick; the ticked periods give the
// total length of service and the date from which it runs up to the calculation date ("Дата для
// больничного:"). Lists are saved to and loaded from .stj files, by default in the base's STAJ
// folder under the current employee's name.
#pragma once

#include "gui/child_window.h"
#include "payroll/seniority/staj_periods.h"

#include <memory>

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

namespace gui {
class DateEdit;
class WindowHost;
} // namespace gui

namespace payroll {

// The save and open dialogs of the window; tests put in a scripted one.
class StajFileChooser
{
public:
    virtual ~StajFileChooser() = default;
    // The file to write, starting in `folder` with `proposedName`; empty when cancelled.
    virtual QString chooseSaveFile(const QString &folder, const QString &proposedName) = 0;
    // The file to read, starting in `folder`; empty when cancelled.
    virtual QString chooseOpenFile(const QString &folder) = 0;
};

class StajWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormStaj";
    static constexpr const char *kHelpTopic = "zarstaj.htm";

    // A new window, shown in the host.
    static StajWindow *Execute(gui::WindowHost &host);

    explicit StajWindow(gui::WindowHost &host);
    ~StajWindow() override;

    // Replaces the file dialogs (the window keeps its own until then).
    void setFileChooser(StajFileChooser *chooser) { chooser_ = chooser; }

    StajPeriods &periods() { return periods_; }
    gui::DateEdit *startField() const { return start_; }
    gui::DateEdit *endField() const { return end_; }
    gui::DateEdit *calculationField() const { return calculation_; }
    // Whether a date field's frame shows it as not valid.
    bool frameShowsInvalid(const gui::DateEdit *field) const;
    QPushButton *addButton() const { return add_; }
    QListWidget *periodList() const { return list_; }
    QLabel *resultLine() const { return rv1_; }
    QLabel *totalsText() const { return rv2_; }
    QLabel *clearLink() const { return clearLink_; }
    QLabel *loadLink() const { return loadLink_; }
    QLabel *saveLink() const { return saveLink_; }
    QLabel *deleteLink() const { return deleteLink_; }

    void BitBtnAddClick();
    void RzURLLabel1Click(); // clear
    void RzURLLabel2Click(); // load
    void RzURLLabel3Click(); // save
    void RzURLLabel4Click(); // delete the selected period

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFrame *frameOf(gui::DateEdit *field, const char *name);
    void CheckInterval();
    void ShowStajTotal();
    void DateEditRasChange();
    void fillList();
    void updateLinks();
    void setFrame(gui::DateEdit *field, bool valid);
    QString stajFolder() const;

    gui::WindowHost &host_;
    StajPeriods periods_;
    std::unique_ptr<StajFileChooser> ownChooser_;
    StajFileChooser *chooser_;
    gui::DateEdit *start_;
    gui::DateEdit *end_;
    gui::DateEdit *calculation_;
    QPushButton *add_;
    QLabel *rv1_;
    QListWidget *list_;
    QLabel *rv2_;
    QLabel *clearLink_;
    QLabel *loadLink_;
    QLabel *saveLink_;
    QLabel *deleteLink_;
    QPushButton *close_;
    QPushButton *help_;
    bool filling_ = false;
};

} // namespace payroll
