#include "gui/masked_edit.h"

#include <QFocusEvent>
#include <QMouseEvent>

namespace gui {
namespace {

// The text the field shows under its mask with nothing typed.
QString blankDisplay(const QString &inputMask)
{
    QLineEdit probe;
    probe.setInputMask(inputMask);
    probe.setText(QString());
    return probe.displayText();
}

} // namespace

MaskedEdit::MaskedEdit(QWidget *parent) : QLineEdit(parent) {}

int MaskedEdit::firstFreePosition() const
{
    if (inputMask().isEmpty())
        return int(text().size());
    const QString blank = blankDisplay(inputMask());
    const QString shown = displayText();
    int free = 0;
    for (int i = 0; i < shown.size() && i < blank.size(); ++i)
        if (shown[i] != blank[i])
            free = i + 1;
    // A separator is no free position: the caret goes past it, where the next digit lands.
    const QString blankPart = inputMask().section(QLatin1Char(';'), 1);
    const QChar blankChar = blankPart.isEmpty() ? QLatin1Char(' ') : blankPart.front();
    while (free < blank.size() && blank[free] != blankChar)
        ++free;
    return free;
}

void MaskedEdit::keepCaretOnTyped()
{
    if (inputMask().isEmpty() || hasSelectedText())
        return;
    const int free = firstFreePosition();
    if (cursorPosition() > free)
        setCursorPosition(free);
}

void MaskedEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    keepCaretOnTyped();
}

void MaskedEdit::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        keepCaretOnTyped();
}

void MaskedEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        keepCaretOnTyped();
}

} // namespace gui
