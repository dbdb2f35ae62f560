#include "app/startup/field_dialog.h"

#include <QKeyEvent>

namespace app {

void FieldDialog::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        ctrlEnterPressed();
        return;
    }
    if (enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace app
