// The look-up box of a record window: a drop-down of one SPRONE book (department, position,
// cost code ...) whose value is the chosen row's code, a number (NPP) or a text (CODC). The box
// keeps the value it was given even while its list has no such row, so a record whose code is
// missing from the book is shown blank and saved as it was.
#pragma once

#include <QAbstractListModel>
#include <QComboBox>
#include <QVariant>

#include <vector>

namespace lists {

// The rows of one book, as the box lists them.
class BookModel : public QAbstractListModel
{
    Q_OBJECT
public:
    struct Row
    {
        QVariant code; // NPP as a number, or CODC as text
        QString name;
    };

    using QAbstractListModel::QAbstractListModel;

    void setRows(std::vector<Row> rows);
    const std::vector<Row> &rows() const { return rows_; }
    // The list shows the code before the name (the closed box shows the name only).
    void setCodeShown(bool shown);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // The row of a code, -1 when the book has none.
    int rowOf(const QVariant &code) const;

private:
    std::vector<Row> rows_;
    bool codeShown_ = false;
};

class LookupBox : public QComboBox
{
    Q_OBJECT
public:
    explicit LookupBox(QWidget *parent = nullptr);

    BookModel &book() { return model_; }
    // The code of the record: the chosen row's, or the value given last.
    QVariant keyValue() const { return key_; }
    void setKeyValue(const QVariant &key);
    // After the rows changed: shows the row of the kept value again.
    void showKeyValue();
    void showPopup() override;
    // What the closed box shows: the chosen row's name, without its code.
    QString shownText() const;

signals:
    // The user enters the box or drops it down: its book may be listed again.
    void listing();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    BookModel model_;
    QVariant key_;
};

} // namespace lists
