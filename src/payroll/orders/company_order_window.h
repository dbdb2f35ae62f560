// The window of a company-wide HR order ("Приказ по предприятию"): the number with its letter,
// the date and the kind, the list of linked orders with "Заполнить по номеру приказа", opening
// and unlinking a linked order, "Сохранить", "Закрыть" and "Печать". It is thin over
// payroll::CompanyOrder. Its form id is "FormKadrPred".
#pragma once

#include "gui/child_window.h"
#include "payroll/orders/company_order.h"

#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace gui {
class DateEdit;
class WindowHost;
} // namespace gui

namespace payroll {

class CompanyOrderWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormKadrPred";

    // Mode 'n' a new order, 'k' the KADRS row recNo. nullptr when the row cannot be read (the
    // message was shown).
    static CompanyOrderWindow *Execute(gui::WindowHost &host, QChar mode, uint32_t recNo);

    CompanyOrder &order() { return order_; }
    QTableWidget *grid() const { return grid_; }
    QLineEdit *numberBox() const { return editNum_; }
    QComboBox *letterBox() const { return cbId_; }
    QComboBox *kindBox() const { return cbTypePr_; }
    gui::DateEdit *dateBox() const { return date_; }
    QToolButton *editButton() const { return sbEdit_; }
    QToolButton *unlinkButton() const { return sbMinus_; }
    QPushButton *fillButton() const { return sbOk_; }
    QPushButton *saveButton() const { return save_; }
    QPushButton *printButton() const { return print_; }

    // ---- what the window does ----
    void ShowLinkedOrders();
    void FillByNumber();
    void EditLinked();
    void Unlink();
    void Save();
    void Print();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool enterMovesFocus(QWidget *focused) const override;
    bool saveKeyPressed() override;

private:
    CompanyOrderWindow(gui::WindowHost &host);
    void buildWidgets();
    void showBoxes();
    void kindChanged(int index);
    void letterChanged(int index);
    void setRowButtons(bool on);
    const LinkedOrder *currentRow() const;

    gui::WindowHost &host_;
    CompanyOrder order_;
    std::vector<LinkedOrder> rows_;
    bool showing_ = false;

    QLineEdit *editNum_ = nullptr;
    QComboBox *cbId_ = nullptr;
    gui::DateEdit *date_ = nullptr;
    QComboBox *cbTypePr_ = nullptr;
    QTableWidget *grid_ = nullptr;
    QToolButton *sbPlus_ = nullptr;
    QToolButton *sbEdit_ = nullptr;
    QToolButton *sbMinus_ = nullptr;
    QPushButton *sbOk_ = nullptr;
    QPushButton *save_ = nullptr;
    QPushButton *close_ = nullptr;
    QPushButton *print_ = nullptr;
};

} // namespace payroll
