// TFormListOffOt, the list of reports ("Список отчетов", kind "ot") or of algorithms ("Список
// алгоритмов", any other kind): a grid over the rows of MASSOT of the family, one level of
// groups, and the toolbar that creates, copies, opens, deletes and moves them. The rules are
// DefinitionList's; this window shows them, keeps the buttons to the current row and asks
// through callouts that point at it.
//
// In picker mode (a caller's window name and an edit box) "Выбрать" puts the current row's
// system identifier into the caller's edit box and closes the list.
#pragma once

#include "reports/list/definition_list.h"

#include "gui/child_window.h"

#include <QPointer>

#include <memory>

class QAction;
class QCheckBox;
class QLineEdit;
class QTableView;

namespace gui {
class WindowHost;
}

namespace reports {

class DefinitionListModel;
class TFormOtNew;
class TFormOtEditGroup;

class TFormListOffOt : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormListOffOt";

    // The list of the kind in the host, brought forward when one is open (the main window's
    // "Редактор отчетов " and "Редактор алгоритмов"). Nothing without an open base.
    static void Open(gui::WindowHost &host, const QString &kind);
    // A new list of the kind; with a caller and a target it is a picker. nullptr when MASSOT
    // did not open (the message was shown).
    static TFormListOffOt *Execute(gui::WindowHost &host, const QString &kind,
                                   const QString &callerName = {}, QLineEdit *target = nullptr);

    TFormListOffOt(data::TDMform &dm, common::Messenger &messenger, const QString &kind,
                   QWidget *parent = nullptr);
    ~TFormListOffOt() override;

    DefinitionList &list() { return *list_; }
    QTableView *grid() const { return grid_; }
    QCheckBox *mainMenuOnlyBox() const { return mainMenuOnly_; }
    QAction *newAction() const { return new_; }
    QAction *copyAction() const { return copy_; }
    QAction *openAction() const { return open_; }
    QAction *deleteAction() const { return delete_; }
    QAction *upAction() const { return up_; }
    QAction *downAction() const { return down_; }
    QAction *chooseAction() const { return choose_; }
    // The dialogs opened last ("Новый", "Группа"), while they are open.
    TFormOtNew *newDialog() const;
    TFormOtEditGroup *groupDialog() const;

    // ---- the commands ----
    void newClicked();
    void copyClicked();
    void openClicked();
    void deleteClicked();
    void moveUpClicked();
    void moveDownClicked();
    void enterRow(); // Enter or a double click
    void chooseClicked();
    // The window became active: the rows read again, the row given to the editor selected.
    void activated();
    // The rows changed (a dialog wrote): shown again with the current row kept.
    void showRows();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    bool enterMovesFocus(QWidget *focused) const override;

private:
    void frameStateChanged(Qt::WindowStates before, Qt::WindowStates now);
    bool Load(const QString &callerName, QLineEdit *target);
    void buildToolbar();
    void showCurrent();
    void currentMoved();
    void updateButtons();
    CalloutPlace calloutPlace() const;

    std::unique_ptr<DefinitionList> list_;
    DefinitionListModel *model_ = nullptr;
    QTableView *grid_ = nullptr;
    QCheckBox *mainMenuOnly_ = nullptr;
    QAction *new_ = nullptr;
    QAction *copy_ = nullptr;
    QAction *open_ = nullptr;
    QAction *delete_ = nullptr;
    QAction *up_ = nullptr;
    QAction *down_ = nullptr;
    QAction *choose_ = nullptr;
    QString callerName_;
    QPointer<QLineEdit> target_;
    QPointer<TFormOtNew> newDialog_;
    QPointer<TFormOtEditGroup> groupDialog_;
    bool showing_ = false; // the grid is being set to the list's current row
};

} // namespace reports
