// What the windows of one employee's archive and opening data share. The two opening-data
// windows ("Ввод доходов с предыдущего места работы", "Ввод данных с начала года") are an
// OpeningDataWindow: the personnel number with its picker and the name above, the year spinner,
// "Записать", "Справка" and "Закрыть" below; another number or year asks about unsaved changes
// first, "Записать" saves and closes, closing with unsaved changes asks.
#pragma once

#include "gui/child_window.h"

#include <QList>

class QHBoxLayout;
class QLineEdit;
class QSpinBox;

namespace data {
class TDMform;
}
namespace gui {
class ButtonEdit;
class WindowHost;
} // namespace gui

namespace payroll {

// The first steps of Execute of a window kept per employee: the data module when a new window
// of the form is to be made for its current employee (CurrentKey); nullptr without a base,
// without a current employee ("Не выбран сотрудник") or when his open window was brought
// forward instead.
data::TDMform *NewWindowForCurrentEmployee(gui::WindowHost &host, const char *formId);

// The employee list as a picker positioned on the typed number, writing the chosen one into
// the edit.
void PickEmployee(gui::WindowHost &host, gui::ButtonEdit *edit, QWidget *caller);

class OpeningDataWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    void SaveClick(); // "Записать"

protected:
    OpeningDataWindow(const char *formId, gui::WindowHost &host);

    // "Табельный" with the number, the name, then yearCaption with the year spinner.
    QHBoxLayout *buildEmployeeRow(const QString &yearCaption);
    // `left` first, then "Записать", "Справка" and "Закрыть" at the right.
    QHBoxLayout *buildButtonRow(const QList<QWidget *> &left);
    // Execute's last steps: the window's key and number, the name and the year as the logic has
    // them, the months shown.
    void showOpened(const QString &key, int maxYear);

    // The logic's part.
    virtual qint64 employee() const = 0;
    virtual QString employeeName() const = 0;
    virtual int year() const = 0;
    virtual bool mayLeave(QObject *control) = 0;
    virtual void changeYear(int year) = 0;
    // True when the typed employee was found (else the message was shown).
    virtual bool changeEmployee(const QString &text, QObject *control) = 0;
    virtual bool saveAll(QObject *control) = 0;
    // The month controls from the logic.
    virtual void showMonths() = 0;

    void closeEvent(QCloseEvent *event) override;
    bool saveKeyPressed() override;

    gui::WindowHost &host_;
    bool showing_ = false; // the controls are being filled from the logic
    gui::ButtonEdit *editTn_ = nullptr;
    QLineEdit *editFio_ = nullptr;
    QSpinBox *year_ = nullptr;

private:
    void yearChanged(int year);
    void leftTn();

    bool saved_ = false;       // "Записать" closes without the question
    QWidget *close_ = nullptr; // "Закрыть", where the question on closing points
};

} // namespace payroll
