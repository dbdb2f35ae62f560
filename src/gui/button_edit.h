// A text field with a button at its right end: the personnel-number, code and address fields
// of record windows, whose button opens a picker list or the address window. The button is
// an action of the field, so the field keeps its whole frame and the focus stays in it.
#pragma once

#include "gui/masked_edit.h"
#include <QIcon>

class QAction;

namespace gui {

class ButtonEdit : public MaskedEdit
{
    Q_OBJECT
public:
    explicit ButtonEdit(QWidget *parent = nullptr);

    void setButtonVisible(bool visible);
    bool isButtonVisible() const;
    void setButtonIcon(const QIcon &icon);
    QAction *buttonAction() const { return button_; }

    // The glyph of a search button: a magnifying glass drawn for the field's height.
    static QIcon findGlyph();

signals:
    void buttonClicked();

private:
    QAction *button_;
};

} // namespace gui
