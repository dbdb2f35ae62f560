// The text field of every masked entry (personnel numbers, dates, codes): a QLineEdit whose
// caret never stands past what is typed. Qt leaves the caret where the click landed, or at
// the end of the mask after a text is set; typed characters beyond the mask's blanks are then
// dropped. Here a click or the focus coming in puts a caret that stands past the typed
// characters at the first free position, so typing always lands. A field without an input
// mask behaves as a plain QLineEdit.
#pragma once

#include <QLineEdit>

namespace gui {

class MaskedEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit MaskedEdit(QWidget *parent = nullptr);

    // The position just after the last typed character (0 when nothing is typed): where the
    // next typed character goes.
    int firstFreePosition() const;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void keepCaretOnTyped();
};

} // namespace gui
