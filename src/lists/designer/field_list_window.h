// The field list "Список полей" of the form designer: the kind's dictionary fields that are not
// on the design surface at the moment it opens, in five columns, with the information line of
// the field selected. "Выбрать" (or a double click) hands the field's STRUC record number over in
// the data module's PickedStrucRec and closes; the designer arms it at its next activation.
// Not modal: the designer stays usable while it is open. A new one is made each time.
#pragma once

#include "lists/designer/element_properties.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace data {
class TDMform;
}

namespace lists {

class FieldListWindow : public QDialog
{
    Q_OBJECT
public:
    FieldListWindow(data::TDMform &dm, const DesignModel &model,
                    const std::vector<FieldRow> &dictionary, QWidget *parent);

    QListWidget *list() const { return list_; }
    // The fields listed, in list order.
    const std::vector<FieldRow> &rows() const { return rows_; }
    // "Поле", "Тип", "Длина" as shown; empty while nothing is selected.
    QString infoName() const;
    QString infoType() const;
    QString infoLength() const;
    // "Выбрать": nothing without a selected field.
    void ChooseClick();

signals:
    // A field was handed over in PickedStrucRec.
    void chosen();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showInfo();

    data::TDMform &dm_;
    std::vector<FieldRow> rows_; // the listed fields, in list order
    QListWidget *list_ = nullptr;
    QLabel *name_ = nullptr, *type_ = nullptr, *length_ = nullptr;
    QPushButton *choose_ = nullptr;
    int widest_ = 0; // the widest caption's width: no column is narrower
};

} // namespace lists
