// The numeric field of record windows and entry windows: typed with '.' as the decimal
// separator whatever the machine's locale, at most the field's decimals after it, a minus sign
// in front. It shows its value with the field's decimals ("40000.00"), or as the general
// number format when the field has none; an empty field is the value 0.
//
// A click into a field whose value is 0 selects it, so what is typed replaces the zero: the
// caret would otherwise stand after the decimals, where every digit is refused, or in the empty
// part before "0.00", where 5000 becomes 50000.00.
#pragma once

#include <QLineEdit>

namespace gui {

class NumericEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit NumericEdit(QWidget *parent = nullptr);

    // The places after the point that may be typed and are shown (0..15).
    void setDecimals(int decimals);
    int decimals() const { return decimals_; }

    // The typed number; 0 when the field is empty.
    double value() const;
    // Shows the value in the field's format.
    void setValue(double value);
    // The text of a value in the field's format.
    QString formatted(double value) const;

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updateValidator();

    int decimals_ = 0;
};

} // namespace gui
