// A font dialog that carries the font's colour: name, size, styles and colour chosen in one
// place, as stored looks keep them together (colour rules of lists, report fonts, the form
// designer's elements). Qt's own font dialog has no colour.
//
// The name is any text: a stored name the machine has no font for ("MS Sans Serif") stays as it
// is and is offered first. The colour is one of the sixteen usual colours or, through "Другой...",
// any colour of the colour dialog.
#pragma once

#include <QColor>
#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace gui {

struct FontChoice
{
    QString family;
    int size = 8; // points
    QColor color = Qt::black;
    bool bold = false, italic = false, underline = false, strikeOut = false;

    bool operator==(const FontChoice &) const = default;
};

class FontColorDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FontColorDialog(const FontChoice &initial, QWidget *parent = nullptr);

    // Runs the dialog; on "OK" `choice` becomes what was chosen and the answer is true.
    static bool getFont(FontChoice &choice, QWidget *parent, const QString &title = {});

    FontChoice choice() const;
    void setChoice(const FontChoice &choice);

    // How "Другой..." asks for a colour; the colour dialog unless a test puts another.
    std::function<QColor(const QColor &current)> colorChooser;

private:
    void setColor(const QColor &color);
    void colorPicked(int index);
    void showSample();

    QComboBox *family_;
    QSpinBox *size_;
    QCheckBox *bold_, *italic_, *underline_, *strikeOut_;
    QComboBox *color_;
    QLabel *sample_;
    QColor colorValue_;
};

} // namespace gui
