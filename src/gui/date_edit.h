// The date field of every window: list periods, record forms, report parameters, payroll
// windows. It is typed as dd.mm.yyyy over the mask "  .  .    " and may stay blank; the system's
// empty date (31.12.1899) shows blank, and a blank field reads as the empty date.
//
// A field checked on leaving (checkOnLeave) answers a date that is neither blank nor real with
// CheckDateEdit's callout and takes the focus back, unless the user left it with Esc.
//
// CheckDateEdit and CheckPeriodOrder are the two checks windows run before they use what was
// typed; both report a bad entry themselves (a callout at the control) and answer false.
#pragma once

#include "gui/masked_edit.h"
#include <QDate>

namespace common {
class Messenger;
}

namespace gui {

class DateEdit : public MaskedEdit
{
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

    // The typed date; the empty date when the field is blank, an invalid QDate when what is
    // typed is no real date.
    QDate date() const;
    // An invalid date or the empty date leaves the field blank.
    void setDate(const QDate &date);
    // Whether nothing is typed (the blank mask).
    bool isBlank() const;
    // Blank, or a real date with a four-digit year.
    bool isValidEntry() const;

    // Leaving the field with a bad date shows CheckDateEdit's callout with `message` (the
    // default text when empty) and puts the focus back.
    void checkOnLeave(common::Messenger &messenger, const QString &message = {});

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    common::Messenger *leaveMessenger_ = nullptr;
    QString leaveMessage_;
    bool leftWithEscape_ = false;
};

// The message of a date that is no real date.
QString BadDateMessage(); // "Дата задана неверно !!!"

// True when the field is blank or holds a real date; otherwise an error callout without sound
// at the field, with `message` or BadDateMessage() when `message` is empty, and false. The
// caller puts the focus back.
bool CheckDateEdit(common::Messenger &messenger, const DateEdit &edit, const QString &message = {});
// common::CheckPeriodOrder at a window's control: on a start after the end the focus goes to
// `control` as well.
bool CheckPeriodOrder(common::Messenger &messenger, const QString &from, const QString &to,
                      QWidget *control);

} // namespace gui
