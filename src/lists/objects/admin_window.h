// The administration window ("Администрирование", form id "FORMADMIN"): the objects of the
// catalogue on four tabs, each tab a grid over its own CatalogueRows, and the choice of whose
// record-window form the object editor works on. "Править", Enter or a double click opens the
// object editor on the row; "Новый" creates an enumeration (the other tabs create nothing);
// Esc closes. The grids are not read again when an editor saves.
#pragma once

#include "gui/child_window.h"
#include "lists/objects/admin_catalogue.h"

#include <array>
#include <map>
#include <memory>

class QComboBox;
class QTabWidget;
class QTableView;
class QToolButton;

namespace gui {
class WindowHost;
}

namespace lists {

class ObjectWindow;

class AdminWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FORMADMIN";
    static constexpr const char *kHelpTopic = "zaradmin.htm";

    // Brings an open administration window forward, else opens one; nullptr when none was
    // opened.
    static AdminWindow *Execute(gui::WindowHost &host);

    ~AdminWindow() override;

    // ---- what the tests read and press ----
    AdminTab currentTab() const;
    void setCurrentTab(AdminTab tab);
    CatalogueRows &rows(AdminTab tab) { return *rows_[size_t(tab)]; }
    QTableView *grid(AdminTab tab) const { return grids_[size_t(tab)]; }
    QComboBox *formChoice() const { return cbVarForms_; }
    QComboBox *operators() const { return users_; }
    QToolButton *button(const QString &name) const;
    // The operator the editor gets from the form choice.
    int formOperator() const;
    // The arguments the current row of the current tab opens the editor with.
    std::optional<EditorArguments> arguments(QChar mode) const;

    void SbEditClick();
    void SbNewClick();
    void SbSortClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool enterMovesFocus(QWidget *focused) const override;

private:
    explicit AdminWindow(gui::WindowHost &host);
    bool openRows();
    void buildWidgets();
    void openEditor(QChar mode);

    gui::WindowHost &host_;
    std::array<std::unique_ptr<CatalogueRows>, 4> rows_;
    std::array<QTableView *, 4> grids_{};
    QTabWidget *tabs_ = nullptr;
    QComboBox *cbVarForms_ = nullptr;
    QComboBox *users_ = nullptr;
    std::map<QString, QToolButton *> buttons_;
};

} // namespace lists
