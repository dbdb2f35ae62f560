#include "gui/date_edit.h"

#include "common/dates.h"
#include "common/messenger.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace gui {

DateEdit::DateEdit(QWidget *parent) : MaskedEdit(parent)
{
    // Blanks stand for the digits not typed yet, as in the mask "  .  .    ".
    setInputMask(QStringLiteral("99.99.9999; "));
    setText(QString());
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 12;
    setMinimumWidth(width);
    setMaximumWidth(width + 40);
}

QDate DateEdit::date() const
{
    if (isBlank())
        return common::EmptyDate();
    if (!common::IsDateText(text()))
        return {};
    const QStringList parts = text().split(QLatin1Char('.'));
    return QDate(parts[2].toInt(), parts[1].toInt(), parts[0].toInt());
}

void DateEdit::setDate(const QDate &date)
{
    if (!date.isValid() || date == common::EmptyDate())
        setText(QString());
    else
        setText(common::ShortDateText(date));
}

bool DateEdit::isBlank() const
{
    return common::IsBlankDateText(displayText());
}

bool DateEdit::isValidEntry() const
{
    return isBlank() || common::IsDateText(text());
}

void DateEdit::checkOnLeave(common::Messenger &messenger, const QString &message)
{
    leaveMessenger_ = &messenger;
    leaveMessage_ = message;
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    leftWithEscape_ = event->key() == Qt::Key_Escape;
    MaskedEdit::keyPressEvent(event);
}

void DateEdit::focusOutEvent(QFocusEvent *event)
{
    MaskedEdit::focusOutEvent(event);
    // Esc leaves without a check: the window is going away. A popup (a context menu) and the
    // window losing the focus to another program are no leaving either.
    if (!leaveMessenger_ || leftWithEscape_ || isValidEntry() ||
        event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    // The callout is shown once the focus change is over, so that the focus comes back here.
    QPointer<DateEdit> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || self->isValidEntry())
            return;
        CheckDateEdit(*self->leaveMessenger_, *self, self->leaveMessage_);
        self->setFocus(Qt::OtherFocusReason);
    });
}

QString BadDateMessage()
{
    return QStringLiteral("Дата задана неверно !!!");
}

bool CheckDateEdit(common::Messenger &messenger, const DateEdit &edit, const QString &message)
{
    if (edit.isValidEntry())
        return true;
    messenger.ErrorBox(const_cast<DateEdit *>(&edit),
                       message.isEmpty() ? BadDateMessage() : message, false);
    return false;
}

bool CheckPeriodOrder(common::Messenger &messenger, const QString &from, const QString &to,
                      QWidget *control)
{
    if (common::CheckPeriodOrder(messenger, from, to, control))
        return true;
    if (control)
        control->setFocus(Qt::OtherFocusReason);
    return false;
}

} // namespace gui
