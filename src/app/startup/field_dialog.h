// A dialog filled in field by field, as the windows of the base list are: Enter moves to the
// next field, Ctrl+Enter does what the dialog is for (choose a base, write an entry).
#pragma once

#include <QDialog>

namespace app {

class FieldDialog : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    // What Ctrl+Enter does.
    virtual void ctrlEnterPressed() = 0;

    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace app
