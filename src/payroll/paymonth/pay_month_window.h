// "Установка/изменение расчетной даты": the child window that sets the base's first pay month
// (tab "Установка") and rolls the base back to the previous month (tab "Изменение"). The work is
// done by PayMonth; the window keeps the controls' rules: the month is read-only until "cbRD" is
// unticked, "Установить" follows a change of year or month, and "Продолжить" stays disabled until
// the confirmation code is typed exactly, letter case included.
//
// A roll-back borrows the main window's gauge into the window's status bar; afterwards the base
// is entered again (every window, this one too, closes and the login is asked).
#pragma once

#include "gui/child_window.h"
#include "payroll/paymonth/pay_month.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;

namespace gui {
class GaugeLoan;
class WindowHost;
} // namespace gui

namespace payroll {

class PayMonthWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormDateSet";
    static constexpr const char *kHelpTopic = "zardate.htm";
    static constexpr int kCodeLength = 12;

    // The main window's "Расчетный период": an open window is brought forward, else a new one
    // is shown in the host. nullptr when none was opened.
    static PayMonthWindow *Execute(gui::WindowHost &host);

    explicit PayMonthWindow(gui::WindowHost &host);
    ~PayMonthWindow() override;

    // "Установить" on the first tab, "Продолжить" on the second.
    void BitBtn1Click();
    // A new confirmation code (a click on it).
    void RzLabel1Click();
    // Ctrl+PageUp and Ctrl+PageDown: the next tab, the first after the last.
    void NextTab();

    PayMonth &logic() { return logic_; }
    const QString &ConfirmCode() const { return code_; }
    QTabWidget *tabs() const { return tabs_; }
    QSpinBox *yearEdit() const { return year_; }
    QComboBox *monthList() const { return month_; }
    QCheckBox *readOnlyTick() const { return readOnly_; }
    QLabel *codeLabel() const { return codeLabel_; }
    QLineEdit *codeEdit() const { return codeEdit_; }
    QLabel *payMonthLabel() const { return labelMes_; }
    QLabel *previousMonthLabel() const { return labelMes1_; }
    QPushButton *actionButton() const { return action_; }
    QPushButton *closeButton() const { return close_; }
    QPushButton *helpButton() const { return help_; }
    QLabel *statusLine() const { return status_; }
    QStatusBar *statusBar() const { return statusBar_; }

protected:
    bool saveKeyPressed() override;
    bool escapeCloses(QWidget *focused) const override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PayMonthHooks windowHooks();
    QWidget *makeSetTab();
    QWidget *makeRollBackTab();
    // The year and month of the pay month, read-only; "Установить" disabled.
    void ResetPayMonthControls();
    void EditDateChange();
    void TabChanged();
    void CodeChanged();
    void EnableButtons(bool enabled);
    void SetPayMonth();
    void RollBackMonth();

    gui::WindowHost &host_;
    PayMonth logic_;
    int startYear_ = 0;
    int startMonthNumber_ = 0;
    QString code_;
    bool running_ = false;
    QTabWidget *tabs_;
    QSpinBox *year_;
    QComboBox *month_;
    QCheckBox *readOnly_;
    QLabel *labelMes_;
    QLabel *labelMes1_;
    QLabel *codeLabel_;
    QLineEdit *codeEdit_;
    QPushButton *action_;
    QPushButton *close_;
    QPushButton *help_;
    QStatusBar *statusBar_;
    QLabel *firstPanel_ = nullptr; // the lent gauge covers it
    QLabel *status_;
    std::unique_ptr<gui::GaugeLoan> gauge_;
};

} // namespace payroll
