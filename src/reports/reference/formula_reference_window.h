// TFormHelp ("Подсказка"): the formula reference. Two pages, "Реквизиты" (the fields of the
// configurable tables by group) and "Функции" (the functions of the language by category), each
// a tree whose groups start collapsed. Choosing an item puts its name at the caret of the
// caller's code editor («SR.Oklad», «ABS()»), brings the caller's window forward, gives the
// editor the focus and closes the reference; the clipboard is left alone.
//
// How an editor opens it (the definition editor's "Реквизиты и функции"):
//
//   reports::TFormHelp::Execute(host, objectName(), codeEditor);
//
// `callerName` is the object name of the caller's child window (found among the host's
// children without regard to case); the editor is held by a guarded pointer, so a caller that
// closed meanwhile gets nothing and the reference just closes.
#pragma once

#include "reports/reference/formula_reference.h"

#include "gui/child_window.h"

#include <QPointer>

class QCheckBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace gui {
class CodeEditor;
class WindowHost;
} // namespace gui

namespace reports {

class TFormHelp : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormHelp";

    // Opens a reference for the caller's editor and shows it; nullptr without an open base.
    static TFormHelp *Execute(gui::WindowHost &host, const QString &callerName,
                              gui::CodeEditor *editor);

    TFormHelp(gui::WindowHost &host, const QString &callerName, gui::CodeEditor *editor,
              QWidget *parent = nullptr);

    QTabWidget *pages() const { return pages_; }
    QTreeWidget *fieldTree() const { return fields_; }
    QTreeWidget *functionTree() const { return functions_; }
    QCheckBox *sortByNameBox() const { return sortByName_; }

    // Chooses a field or function row (a click on it): inserts it and closes the reference.
    // A group row opens or closes instead.
    void chooseItem(QTreeWidgetItem *item);
    // The fields page drawn again (the sort box changed); open groups stay open.
    void refillFields();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Enter on a row chooses it.
    bool enterMovesFocus(QWidget *focused) const override;

private:
    void buildFunctions();
    void fillGroup(QTreeWidgetItem *group);
    void pageChanged(int index);

    gui::WindowHost &host_;
    QString callerName_;
    QPointer<gui::CodeEditor> editor_;
    std::vector<FieldGroup> groups_;
    QTabWidget *pages_ = nullptr;
    QTreeWidget *fields_ = nullptr;
    QTreeWidget *functions_ = nullptr;
    QCheckBox *sortByName_ = nullptr;
};

} // namespace reports
