// The window "Ведомость" (form id "FormVed"): the header of one pay-out statement, new or
// corrected, over StatementHeader. It closes after a save; "Список начислений" opens the
// statement's lines as the list of kind "ZARVED".
#pragma once

#include "gui/child_window.h"
#include "payroll/statements/statement_header.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace gui {
class DateEdit;
class WindowHost;
} // namespace gui

namespace payroll {

class StatementWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormVed";

    // Mode 'n' a new statement, 'k' the VED row recNo. nullptr when the base is not open or
    // the row cannot be read (the message was shown).
    static StatementWindow *Execute(gui::WindowHost &host, int recNo, QChar mode);

    StatementHeader &logic() { return header_; }

    void SbMinusClick();
    void SbPlusClick();
    void EditNumExit();
    void RzBitBtn1Click(); // "Записать"
    void BitBtnListClick();

protected:
    bool saveKeyPressed() override;

private:
    explicit StatementWindow(gui::WindowHost &host);
    void buildWidgets();
    void FillHeader();
    void EditDateChange();
    StatementFields typedFields() const;

    gui::WindowHost &host_;
    StatementHeader header_;
    QComboBox *cbDoc_ = nullptr;
    QLineEdit *editNum_ = nullptr;
    gui::DateEdit *dateEdit1_ = nullptr;
    QLineEdit *editName_ = nullptr;
    QLineEdit *editMsg_ = nullptr;
    QToolButton *sbMinus_ = nullptr;
    QLineEdit *editDate_ = nullptr;
    QToolButton *sbPlus_ = nullptr;
    QPushButton *save_ = nullptr;
    QPushButton *list_ = nullptr;
};

} // namespace payroll
