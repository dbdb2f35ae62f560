// The two small dialogs of the report and algorithm list, "Новый" (TFormOtNew) and "Группа"
// (TFormOtEditGroup): tool windows above the list that the list does not wait for. Each closes
// on Esc, on "Отменить" and when it loses the focus; Enter moves to the next control. What
// they write goes through the list's DefinitionList, and the list shows it at once.
#pragma once

#include "reports/list/new_row_form.h"

#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace reports {

class TFormListOffOt;

// What both dialogs share: the frame, the keys, closing when the focus goes elsewhere.
class ListToolDialog : public QWidget
{
    Q_OBJECT
public:
    ListToolDialog(TFormListOffOt &list, const QString &formId, const QString &caption);

    QPushButton *continueButton() const { return continue_; }
    QPushButton *cancelButton() const { return cancel_; }

protected:
    // Shows the dialog over the list's grid and makes it active.
    void showOverList();
    // The buttons under the dialog's own rows.
    void addButtons(QBoxLayout *layout);
    // A message is shown above the dialog: it takes the focus, and the dialog stays.
    class Asking
    {
    public:
        explicit Asking(ListToolDialog &d) : d_(d) { d_.asking_ = true; }
        ~Asking() { d_.asking_ = false; }

    private:
        ListToolDialog &d_;
    };
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    QPointer<TFormListOffOt> list_;

private:
    QPushButton *continue_ = nullptr;
    QPushButton *cancel_ = nullptr;
    bool asking_ = false;
};

class TFormOtNew : public ListToolDialog
{
    Q_OBJECT
public:
    // Opens the dialog over the list's current state and shows it.
    static TFormOtNew *Execute(TFormListOffOt &list);
    explicit TFormOtNew(TFormListOffOt &list);

    const NewRowForm &form() const { return form_; }
    QComboBox *whatBox() const { return what_; }
    QComboBox *typeBox() const { return type_; }
    QLineEdit *nameEdit() const { return name_; }
    QSpinBox *nppEdit() const { return npp_; }
    QCheckBox *copyBox() const { return copy_; }

    // "Продолжить": the name checked, the row written, the dialog closed. False when the name
    // is missing or the write failed (the dialog stays).
    bool continueClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showForm();
    bool checkName();

    NewRowForm form_;
    QComboBox *what_;
    QComboBox *type_;
    QLineEdit *name_;
    QSpinBox *npp_;
    QCheckBox *copy_;
};

class TFormOtEditGroup : public ListToolDialog
{
    Q_OBJECT
public:
    // Opens the dialog over the list's current row (a group) and shows it.
    static TFormOtEditGroup *Execute(TFormListOffOt &list);
    TFormOtEditGroup(TFormListOffOt &list, const ListRow &group);

    QSpinBox *nppEdit() const { return npp_; }
    QLineEdit *nameEdit() const { return name_; }
    QCheckBox *mainMenuBox() const { return mainMenu_; }

    // "Продолжить": the three written in one edit and the dialog closed; false after a message.
    bool continueClicked();

private:
    int recNo_;
    QSpinBox *npp_;
    QLineEdit *name_;
    QCheckBox *mainMenu_;
};

} // namespace reports
