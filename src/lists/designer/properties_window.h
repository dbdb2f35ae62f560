// The window "Свойства" of the form designer: one per object editor, not modal, on top of the
// other windows; filled anew from the element's record each time it is shown
// (element_properties.h holds what it shows and writes). Only "Ok" changes the element; "Шрифт"
// and "Фон" change it at once.
#pragma once

#include "lists/designer/element_properties.h"
#include "lists/objects/admin_catalogue.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace gui {
class CodeEditor;
struct FontChoice;
} // namespace gui

namespace lists {

class PropertiesWindow : public QDialog
{
    Q_OBJECT
public:
    PropertiesWindow(FormDesigner &designer, QWidget *parent);

    // Fills the window for the target and shows it; `dictionary` and `catalogue` are what the
    // base has now.
    void Execute(const DesignTarget &target, const std::vector<FieldRow> &dictionary,
                 std::vector<CatalogueRow> catalogue, const QString &formCaption);

    // "Ok": applies and closes.
    void OkClick();
    void FontClick();
    void BackgroundClick();

    // What the window shows now, as "Ok" would take it.
    PropertiesView view() const;
    QTabWidget *pages() const { return pages_; }
    // Whether a page of that title is offered.
    bool pageShown(const QString &title) const;
    void setCurrentPage(const QString &title);
    gui::CodeEditor *script() const { return script_; }

    // How "Шрифт" and "Фон" ask; dialogs unless a test puts others.
    std::function<bool(gui::FontChoice &)> chooseFont;
    std::function<bool(QColor &)> chooseColor;

signals:
    // "Ok" changed the element, or "Шрифт" or "Фон" did.
    void applied();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void show(const PropertiesView &v);
    void outClicked(OutChoice out);
    void fillLookUp();

    FormDesigner &designer_;
    PropertiesView view_;
    std::vector<CatalogueRow> catalogue_;

    QTabWidget *pages_ = nullptr;
    QWidget *general_ = nullptr, *typePage_ = nullptr, *extra_ = nullptr, *action_ = nullptr;
    QLineEdit *object_ = nullptr, *name_ = nullptr, *text_ = nullptr;
    QLabel *textLabel_ = nullptr, *numberLabel_ = nullptr;
    QSpinBox *richNumber_ = nullptr, *pageNumber_ = nullptr;
    QGroupBox *coords_ = nullptr;
    QSpinBox *top_ = nullptr, *left_ = nullptr, *width_ = nullptr, *height_ = nullptr;
    QComboBox *type_ = nullptr;
    QLineEdit *length_ = nullptr, *decimals_ = nullptr, *mask_ = nullptr;
    QGroupBox *out_ = nullptr;
    QRadioButton *outChoice_[3] = {};
    QComboBox *spr_ = nullptr;
    QLineEdit *hint_ = nullptr;
    QLabel *countLabel_ = nullptr;
    QSpinBox *count_ = nullptr;
    QCheckBox *readOnly_ = nullptr, *kladrOn_ = nullptr;
    QLineEdit *kladr_ = nullptr;
    QLabel *kladrNote_ = nullptr;
    gui::CodeEditor *script_ = nullptr;
    QLineEdit *report_ = nullptr;
    QWidget *fontButton_ = nullptr, *backgroundButton_ = nullptr;
};

} // namespace lists
