// Pieces the document window's small dialogs share: the OK and Cancel buttons under a form, and
// a box for a measure (millimetres, points, pixels).
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

namespace reports {

inline void addOkCancel(QDialog &dialog, QFormLayout *form)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
}

inline QDoubleSpinBox *measureBox(QDialog &dialog, double value, double max, const QString &unit)
{
    auto *box = new QDoubleSpinBox(&dialog);
    box->setRange(0, max);
    box->setDecimals(1);
    box->setSuffix(QLatin1Char(' ') + unit);
    box->setValue(value);
    return box;
}

} // namespace reports
