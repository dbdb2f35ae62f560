/*
 * Shows one book as a drop-down and keeps the record's code in key_, apart from the selected row.
 * New rows reset the model, which does not preserve the selection, so showKeyValue has to run
 * after setRows or setCodeShown to find the row of key_ again. Only setKeyValue and a choice by
 * the user change key_.
 */
#include "lists/record/lookup_box.h"

#include <QFocusEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace lists {

void BookModel::setRows(std::vector<Row> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void BookModel::setCodeShown(bool shown)
{
    beginResetModel();
    codeShown_ = shown;
    endResetModel();
}

int BookModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant BookModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()) || role != Qt::DisplayRole)
        return {};
    const Row &r = rows_[size_t(index.row())];
    return codeShown_ ? r.code.toString() + QLatin1Char(' ') + r.name : r.name;
}

// The first match wins. A code that is not a string is compared as a number, so 5 finds 5.0, while
// the texts "05" and "5" stay different.
int BookModel::rowOf(const QVariant &code) const
{
    // Numbers compare as numbers (5 and 5.0), texts without their trailing blanks.
    const bool numeric = code.typeId() != QMetaType::QString;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const QVariant &c = rows_[i].code;
        if (numeric ? c.toDouble() == code.toDouble()
                    : c.toString().trimmed() == code.toString().trimmed())
            return int(i);
    }
    return -1;
}

LookupBox::LookupBox(QWidget *parent) : QComboBox(parent)
{
    setModel(&model_);
    // activated comes from a user's choice, not from setCurrentIndex, so blanking the box for an
    // unlisted code leaves key_ as it was.
    connect(this, &QComboBox::activated, this, [this](int row) {
        if (row >= 0 && row < int(model_.rows().size()))
            key_ = model_.rows()[size_t(row)].code;
    });
}

void LookupBox::setKeyValue(const QVariant &key)
{
    key_ = key;
    showKeyValue();
}

void LookupBox::showKeyValue()
{
    // An invalid key is kept out of rowOf, where it would count as the number 0 and select a row
    // coded 0.
    setCurrentIndex(key_.isValid() ? model_.rowOf(key_) : -1);
}

void LookupBox::showPopup()
{
    // Emitted before the base call, so rows a directly connected slot sets are in place when the
    // list opens.
    emit listing();
    QComboBox::showPopup();
}

QString LookupBox::shownText() const
{
    const int row = currentIndex();
    return row >= 0 && row < int(model_.rows().size()) ? model_.rows()[size_t(row)].name
                                                       : QString();
}

void LookupBox::paintEvent(QPaintEvent *)
{
    // As QComboBox paints itself, with the name only: the code is for choosing in the list.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = shownText();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void LookupBox::focusInEvent(QFocusEvent *event)
{
    // Focus coming back from the closing popup is no new entry, so it does not ask for the book
    // again.
    if (event->reason() != Qt::PopupFocusReason)
        emit listing();
    QComboBox::focusInEvent(event);
}

} // namespace lists
