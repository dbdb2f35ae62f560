// The list window: every directory and journal of the base in one window of a kind, over
// lists::ListModel. The columns, titles and widths come from the stored layout, the fonts and
// colours from the stored colour rules; the kind decides the toolbar, the search keys and what
// the record commands open (list_kinds.h, list_commands.h). A picker list hands the chosen row's
// code back to an edit of the window that asked for it.
//
// Windows of other subsystems are opened through gui::Services only; a command whose window
// nobody provides stays disabled, the date button of ARC and VED (the month-interval dialog)
// too. The find panel, the stored filters and the report menu are in list_window_search.cpp.
// "Вид" opens the view settings of the list (lists/views/).
#pragma once

#include "gui/child_window.h"
#include "gui/record_caller.h"
#include "lists/model/list_model.h"
#include "lists/window/list_commands.h"
#include "lists/window/list_kinds.h"
#include "lists/window/stored_filters.h"

#include <QPointer>

#include <map>
#include <memory>

class QCloseEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QToolBar;
class QToolButton;

namespace gui {
class TitleHeader;
class WindowHost;
} // namespace gui

namespace lists {

class FixedColumns;

class ListWindow : public gui::ChildWindow, public gui::RecordCaller
{
    Q_OBJECT
public:
    // What the window is opened with (the list window's entry): the kind, the key (the employee
    // of a one-employee order list, the row to stand on), the statement whose lines a ZARVED
    // list shows, and for a picker the edit that takes the chosen code and the caller.
    struct Arguments
    {
        QString kind;
        QString key;
        int statementRecNo = 0;
        QLineEdit *target = nullptr;
        QString callerName; // not empty: a picker
        QWidget *caller = nullptr;
    };

    // Opens the list and shows it in the host with its tab. nullptr when its table cannot be
    // opened (the message was shown; the program goes on).
    static ListWindow *Execute(gui::WindowHost &host, const Arguments &arguments);

    ~ListWindow() override;

    // ---- what others read ----
    QString listKind() const override { return openKind_; } // OpenKind
    QString EmployeeKey() const { return windowKey(); }
    const QString &ListKind() const { return listKind_; }
    bool isPicker() const { return !callerName_.isEmpty(); }
    ListModel &model() { return *model_; }
    QTableView *grid() const { return grid_; }
    QToolButton *button(const QString &name) const;
    QMenu *menu(const QString &name) const;
    QWidget *pathBar() const { return pathBar_; }
    QLabel *countLabel() const { return labelKol_; }
    QLabel *sumLabel() const { return labelSum_; }
    int ActiveKey() const { return activeKey_; }
    const std::vector<SearchKey> &searchKeys() const { return keys_; }
    int highlightedTitle() const;
    // Whether a cell of the timesheet is being edited.
    bool editingCell() const;
    QSize sizeHint() const override;

    // ---- what the window does ----
    // Opens (again, after the view settings) the list of the window's kind.
    void OpenList();
    // The active search key from a key menu or a title click.
    void SelectSearchKey(int key);
    void titleClicked(int column);
    void FormActivate();
    // A record window this list opened saved a row: the list reads its table again and stands
    // on it.
    void RecordSaved(int recNo) override;
    // A statement line was saved: the rows, count and sum are taken again from the table.
    void refreshRows() override;
    void FormDeactivate();
    void command(ListCommand command);
    void NewOrder(const QString &orderKind);
    void OpenOrChoose();
    // The picker chooses the current row.
    void SbSelectClick();
    void SbDateClick();
    // Deletes the current row under the kind's rules (list_window_delete.cpp).
    void SbDeleteClick();
    // Opens the bulk fill for the field of the selected column (list_window_grid.cpp).
    void SbInitTabClick();
    void UpdateButtons();

    // ---- find panel, stored filters and reports (list_window_search.cpp) ----
    // Ctrl+F, F6, a key-menu item: the find edit emptied and focused (not where the panel is
    // hidden).
    void EnterFindPanel();
    // Enter in the find edit: the row of the typed text on the active key.
    void FindRecord();
    QLineEdit *findEdit() const { return editFind_; }
    FilterMenu *filterMenu() const { return filters_; }

    // ---- groups (list_window_groups.cpp) ----
    // The view toggle SbOkFolder was clicked.
    void SbOkFolderClick();
    // Path bar item `index` (0 the list's title) was clicked.
    void PathItemClick(int index);
    // The captions of the path bar, the title first.
    QStringList pathCaptions() const;
    qint64 CurrentGroup() const { return currentGroup_; }
    // 'n' a new group in the group shown, 'k' the current group row.
    void OpenGroupDialog(QChar mode);
    // "Перенести в группу" for the current row.
    void MoveToGroup();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool enterMovesFocus(QWidget *focused) const override;
    bool escapeCloses(QWidget *focused) const override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    ListWindow(gui::WindowHost &host, const Arguments &arguments);
    bool open();
    void buildWidgets();
    void buildToolbar();
    void buildMenus();
    void SetupToolbar();
    void showCaption(QString caption);
    void setGridLook();
    void buildColumns();
    void SetSearchKey(int key, int previousColumn, int newColumn);
    void ShowTotals();
    void currentMoved(int row);
    void gridRowChanged(int row);
    void openStatementLines();
    void contextMenu(const QPoint &at);
    CommandRow commandRow() const;
    bool employeeChosen();
    bool handleKey(const QKeyEvent &key, bool inGrid);
    void postPendingEdit();
    void attachFixedColumns();
    void followRowKind(int row);
    bool groupButtonsShown() const;
    QToolButton *addButton(const QString &name, const QString &text, const QIcon &icon);
    bool makeKeyActive(int key);
    // list_window_search.cpp
    void buildSearchWidgets();
    bool BuildFilterMenu();
    void BuildReportMenu();
    bool findPanelShown() const;
    bool groupViewShown() const;
    void findEditFocused(bool in, Qt::FocusReason reason);
    void findEditReleased();
    void MenuOtClick(int recNo);
    // list_window_groups.cpp
    void OpenGroup(uint32_t recNo);
    void AddPathItem(const QString &caption, uint32_t recNo);
    void ShowGroup(qint64 code);
    void BuildPath(uint32_t recNo);

    gui::WindowHost &host_;
    std::unique_ptr<ListModel> model_;
    RecordCommands commands_;
    QString openKind_, listKind_, listKey_;
    int statementRecNo_ = 0;
    QString callerName_;
    QPointer<QWidget> caller_;
    QPointer<QLineEdit> target_;
    bool opened_ = false;
    bool syncing_ = false;
    std::vector<SearchKey> keys_;
    int activeKey_ = 0;

    QToolBar *toolbar_ = nullptr;
    std::map<QString, QToolButton *> buttons_;
    std::map<QString, QWidget *> toolbarWidgets_; // PanelFind and the spacers
    std::map<QString, QMenu *> menus_;
    QWidget *pathBar_ = nullptr;
    QToolButton *pathRoot_ = nullptr;
    QTableView *grid_ = nullptr;
    gui::TitleHeader *titles_ = nullptr;
    FixedColumns *fixed_ = nullptr;
    QLabel *labelKey_ = nullptr;
    QLineEdit *editFind_ = nullptr;
    QLabel *labelKol_ = nullptr;
    QLabel *sumCaption_ = nullptr;
    QLabel *labelSum_ = nullptr;
    FilterMenu *filters_ = nullptr;
    bool nameFilter_ = false;              // the payment types filter by the typed name fragment
    qint64 currentGroup_ = 0;              // the group shown in group view (0 the root)
    std::vector<QToolButton *> pathItems_; // the path bar after PathItem0
    uint32_t pathRootRecNo_ = 0;           // the group entered from the root
};

} // namespace lists
