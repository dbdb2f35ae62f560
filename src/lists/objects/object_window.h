// The object editor ("FormStrucInfo"): one object of the catalogue on the pages "Описание" (its
// description, object_description.h), "Параметры" (an enumeration's catalogue row,
// enum_parameters.h), "Структура" (its field dictionary, field_structure.h) and "Форма" (the
// record-window designer's page, filled by the designer). A new window opens for each command of
// the administration window; several may be open on one object.
//
// Each box of the structure page writes its field of the current dictionary row when it is
// left; a refused value keeps its text and takes the focus back. Esc closes the window without
// checking or writing the name, synonym or identifier being typed. Closing saves a changed
// description; when it cannot be saved, the window stays open with the text.
#pragma once

#include "gui/child_window.h"
#include "lists/objects/admin_catalogue.h"
#include "lists/objects/enum_parameters.h"
#include "lists/objects/field_structure.h"
#include "lists/objects/object_kinds.h"
#include "lists/objects/table_restructure.h"

#include "data/table_object.h"

#include <QPointer>

#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;

namespace gui {
class RichTextEditor;
class WindowHost;
} // namespace gui

namespace lists {

class DesignerPage;

class ObjectWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormStrucInfo";

    // Opens a new editor on the object and shows it with its tab.
    static ObjectWindow *Execute(gui::WindowHost &host, const EditorArguments &arguments);

    ~ObjectWindow() override;

    // ---- what the designer and the tests use ----
    const EditorArguments &arguments() const { return args_; }
    const CatalogueEntry &catalogue() const { return entry_; }
    const std::optional<ObjectTable> &objectTable() const { return object_; }
    // The open object table (the fields a new name must not take), nullptr when none.
    xbase::Table *table() const { return objectTable_.get(); }
    QTabWidget *pages() const { return pages_; }
    // The page of that title ("Описание", "Параметры", "Структура", "Форма").
    QWidget *page(const QString &title) const;
    bool pageShown(const QString &title) const;
    void showPage(const QString &title);
    QWidget *formPage() const { return formPage_; }
    // The form designer on the page "Форма", nullptr where the page is hidden.
    DesignerPage *designer() const { return designer_; }
    gui::RichTextEditor *description() const { return about_; }
    bool descriptionChanged() const { return aboutChanged_; }
    FieldStructure *fields() const { return fields_.get(); }
    QTableView *fieldGrid() const { return grid_; }
    // A control of the window by its object name.
    template <class T> T *control(const char *name) const
    {
        return findChild<T *>(QString::fromLatin1(name));
    }

    // ---- commands ----
    void OpenInEditor();  // "Открыть в редакторе"
    void SbInsClick();    // "Новый"
    void SbEditClick();   // "Править"
    void SbDeleteClick(); // "Удалить"
    void SbSortClick();
    // "Изменить структуру файла": the table brought in line with the dictionary.
    RestructureResult RzBitBtnOkClick();
    void WriteEnumClick();  // "Записать"
    void EnumValuesClick(); // "Список значений"

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool escapeCloses(QWidget *focused) const override;
    bool enterMovesFocus(QWidget *focused) const override;

private:
    ObjectWindow(gui::WindowHost &host, const EditorArguments &arguments);
    void setUp();
    bool readCatalogueEntry();
    void openObjectTable();

    void buildWidgets();
    QWidget *buildDescriptionPage();
    QWidget *buildParametersPage();
    QWidget *buildStructurePage();
    QPushButton *addButton(QWidget *parent, const char *name, const QString &text);
    void pageChanged(int index);

    void loadDescription();
    bool saveDescription();
    // Closing with changes on the form: the question, and the save on "Да"; false keeps the
    // window.
    bool designerLetsClose();

    void setUpStructure();
    void showRow();
    void fillBoxes(const FieldDisplay &d);
    void typeChosen(int index);
    void sizeChanged();
    void nameEdited(const QString &text);
    // A box was left: its write runs; false when refused (the focus goes back to it).
    bool leaveBox(QWidget *box);
    void queueLeave(QWidget *box);
    void refocus(QWidget *box);

    void setUpParameters();
    EnumValues enumValues() const;

    gui::WindowHost &host_;
    EditorArguments args_;
    CatalogueEntry entry_;
    std::optional<ObjectTable> object_;
    data::TableObject objectTable_{QStringLiteral("TableObject")};
    std::unique_ptr<FieldStructure> fields_;

    QTabWidget *pages_ = nullptr;
    QWidget *formPage_ = nullptr;
    DesignerPage *designer_ = nullptr;
    gui::RichTextEditor *about_ = nullptr;
    bool aboutChanged_ = false;
    bool aboutEntered_ = false;
    bool loadingAbout_ = false;
    QString aboutKind_; // whose description the page shows and saves

    QTableView *grid_ = nullptr;
    QLabel *count_ = nullptr;
    QLineEdit *file_ = nullptr;
    QLineEdit *name_ = nullptr;
    QLabel *nameTick_ = nullptr;
    QLineEdit *synonym_ = nullptr;
    QLineEdit *comment_ = nullptr;
    QComboBox *type_ = nullptr;
    QSpinBox *width_ = nullptr;
    QSpinBox *decimals_ = nullptr;
    QCheckBox *lock_ = nullptr;
    QCheckBox *archiv_ = nullptr;
    QCheckBox *clear_ = nullptr;

    QLineEdit *enumName_ = nullptr;
    QLineEdit *enumShort_ = nullptr;
    QLineEdit *enumId_ = nullptr;
    QCheckBox *showMenu_ = nullptr;
    QComboBox *group_ = nullptr;
    QRadioButton *numeric_ = nullptr;
    QRadioButton *character_ = nullptr;
    QSpinBox *codeLength_ = nullptr;
    QCheckBox *accAdmin_ = nullptr;
    QCheckBox *accAccountant_ = nullptr;
    QCheckBox *accUser_ = nullptr;

    std::map<QString, QPushButton *> buttons_;
    bool displaying_ = false; // the boxes are being filled: their change handlers keep still
    bool escaped_ = false;    // Esc was pressed: the window is closing without the checks
    bool closing_ = false;
    bool enumWritten_ = false;
    bool returning_ = false;                 // the focus goes back to a refused box
    std::vector<QPointer<QWidget>> pending_; // boxes left whose writes are still to run
};

} // namespace lists
