// The page "Форма" of the object editor: the toolbar of the form designer over the design
// surface, the properties window (one per object editor) and the field list. The description
// is loaded once, when the object editor opens, and saved by "Сохранить" or on closing.
#pragma once

#include "lists/designer/design_surface.h"
#include "lists/designer/form_designer.h"
#include "lists/objects/admin_catalogue.h"

#include <QPointer>
#include <QWidget>

#include <map>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLayout;
class QScrollArea;

namespace gui {
class WindowHost;
}

namespace lists {

class FieldListWindow;
class PropertiesWindow;

class DesignerPage : public QWidget
{
    Q_OBJECT
public:
    DesignerPage(gui::WindowHost &host, const EditorArguments &arguments, QWidget *parent);
    ~DesignerPage() override;

    // Reads the kind's description into the surface (once, when the window opens).
    void load();

    FormDesigner &designer() { return designer_; }
    DesignModel &model() { return model_; }
    DesignSurface *surface() const { return surface_; }
    bool modified() const { return model_.modified; }
    // The object editor this page is on (its caption, its activation), whatever window holds it.
    QWidget *editorWindow() const;
    // A toolbar button by its name ("BitBtnSave", "btnPanel" ...).
    QAbstractButton *tool(const char *name) const;
    QLabel *armedLabel() const { return armedLabel_; }
    PropertiesWindow *propertiesWindow() const { return properties_; }
    FieldListWindow *fieldList() const;

    // ---- commands ----
    bool BitBtnSaveClick(); // "Сохранить": false when the description could not be written
    void BitBtnSvClick();   // "Свойства"
    void btnListClick();    // a new page
    void btnListDeleteClick();
    void ToolClick(InsertTool tool);
    void btnFieldsClick(); // the field list
    // The window became active: a field handed over by the field list is armed.
    void FormActivate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLayout *buildToolbar();
    void refresh();
    void toolsUp();

    gui::WindowHost &host_;
    EditorArguments args_;
    DesignModel model_;
    FormDesigner designer_;
    DesignSurface *surface_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QButtonGroup *tools_ = nullptr;
    std::map<QString, QAbstractButton *> buttons_;
    QLabel *armedLabel_ = nullptr;
    PropertiesWindow *properties_ = nullptr;
    QPointer<FieldListWindow> fieldList_;
};

} // namespace lists
