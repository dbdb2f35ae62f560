// The window "Ввод начислений-удержаний" (form id "FormInsVop") over StatementLine. In
// statement mode it is opened by the list of a statement's lines and stays open after every
// save, its fields kept, so that lines are entered one after another; the list that opened it
// reads its rows, count and sum again after each save (nothing happens when it has been
// closed). In archive mode (ExecuteArc, for the employee archive) it writes one row of a
// closed month and closes.
#pragma once

#include "gui/child_window.h"
#include "gui/services.h"
#include "payroll/statements/statement_line.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gui {
class ButtonEdit;
class DateEdit;
class NumericEdit;
class WindowHost;
} // namespace gui

namespace payroll {

class StatementLineWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormInsVop";

    // A line of the statement in request.statementRecNo; the list window named listName is
    // the caller. nullptr when the statement cannot be read or its month is closed (shown).
    static StatementLineWindow *Execute(gui::WindowHost &host,
                                        const gui::StatementLineRequest &request);
    // A ZARARC row of the closed month (yyyymm) of employee tn: mode 'n' or 'c' a new row
    // (recNo the archive list's current row, 0 when it has none), 'k' the row recNo.
    static StatementLineWindow *ExecuteArc(gui::WindowHost &host, const QString &month, qint64 tn,
                                           QChar mode, int recNo);

    StatementLine &logic() { return line_; }
    // The list window refreshed after each save; nullptr when there is none or it has gone.
    gui::ChildWindow *caller() const { return caller_; }

    void BitBtnOkClick(); // "Записать"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool escapeCloses(QWidget *focused) const override;
    bool saveKeyPressed() override;

private:
    explicit StatementLineWindow(gui::WindowHost &host);
    void buildWidgets();
    void wire();
    void FillLine();
    LineFields typedFields() const;
    void ShowEmployee(bool withMessages);
    void ShowCostCodeName();
    void EditVopChange();
    void EditTnExit();
    void EditVopExit(QWidget *next);
    void focusChanged(QWidget *old, QWidget *now);
    void RefreshCaller();

    gui::WindowHost &host_;
    StatementLine line_;
    QPointer<gui::ChildWindow> caller_;
    bool ready_ = false;
    mutable int lastKey_ = 0; // LastKey: the last key pressed in the window

    gui::ButtonEdit *editTn_ = nullptr;
    QLabel *labelFio_ = nullptr;
    QComboBox *cbDoc_ = nullptr;
    QLineEdit *editNum_ = nullptr;
    gui::DateEdit *dateEdit1_ = nullptr;
    QLineEdit *editDay_ = nullptr;
    gui::NumericEdit *editHour_ = nullptr;
    gui::ButtonEdit *editVop_ = nullptr;
    QLineEdit *editMsgVop_ = nullptr;
    gui::NumericEdit *editSum_ = nullptr;
    gui::ButtonEdit *editZt_ = nullptr;
    QLineEdit *editMsgZt_ = nullptr;
    QPushButton *ok_ = nullptr;
    QPushButton *close_ = nullptr;
};

} // namespace payroll
