#include "gui/numeric_edit.h"

#include "common/numbers.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace gui {

NumericEdit::NumericEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    updateValidator();
}

void NumericEdit::setDecimals(int decimals)
{
    decimals_ = std::clamp(decimals, 0, 15);
    updateValidator();
}

double NumericEdit::value() const
{
    return common::TextToNumber(text());
}

void NumericEdit::setValue(double value)
{
    setText(formatted(value));
}

QString NumericEdit::formatted(double value) const
{
    if (decimals_ == 0)
        return common::FormatGeneral15(value);
    return common::FormatFixed(15, decimals_, QLatin1Char('.'), value, false);
}

void NumericEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // What was typed is shown in the field's format once the user leaves it.
    if (!text().isEmpty() && !isReadOnly())
        setValue(value());
}

void NumericEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && !hasSelectedText() && !isReadOnly() && value() == 0)
        selectAll();
}

void NumericEdit::updateValidator()
{
    // Locale-free on purpose: QDoubleValidator would take the machine's decimal comma.
    const QString fraction =
        decimals_ > 0 ? QStringLiteral("(\\.[0-9]{0,%1})?").arg(decimals_) : QString();
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]*") + fraction), this));
}

} // namespace gui
