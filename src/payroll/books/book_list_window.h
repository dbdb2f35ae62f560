// The list of one reference book: the code and name of each entry, with new, copy, edit and
// delete, the find field, sorting by a column's title (the sort column's title marked) and the
// count of entries. Opened with an edit to fill it is also a picker: "Выбрать", Enter or a
// double click in the list puts the current entry's code into that edit, brings its window
// forward and closes the list. The edit is held by a guarded pointer: when its window is gone
// the pick does nothing and the list stays open.
//
// Its form id is "FormSprOne" and its key the book code, so the main window brings an open list
// of the same book forward. It stands on payroll::BookRows over a payroll::ReferenceBook of its
// own; its entries are edited in BookEntryWindow, which tells it the row it saved.
#pragma once

#include "gui/child_window.h"
#include "payroll/books/book_rows.h"
#include "payroll/books/reference_book.h"

#include <QPointer>

#include <map>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QTableView;
class QToolBar;
class QToolButton;

namespace gui {
class TitleHeader;
class WindowHost;
} // namespace gui

namespace payroll {

class BookListWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormSprOne";

    struct Arguments
    {
        int sysfileRecNo = 0;
        QString startValue;          // a picker stands on the first code beginning with it
        QLineEdit *target = nullptr; // not null: a picker that fills it
    };

    // Opens the list of the book and shows it in the host with its tab. A book without key
    // type shows its message and an empty list. nullptr when the SYSFILE row cannot be read
    // (the message was shown).
    static BookListWindow *Execute(gui::WindowHost &host, const Arguments &arguments);

    ~BookListWindow() override;

    // ---- what others and the tests read ----
    const BookHeader &header() const { return book_.header(); }
    bool isPicker() const { return picker_; }
    BookRows &rows() { return *rows_; }
    QTableView *grid() const { return grid_; }
    gui::TitleHeader *titles() const { return titles_; }
    QToolButton *button(const QString &name) const;
    QLineEdit *findField() const { return editFind_; }
    QLabel *countLabel() const { return labelKol_; }

    // ---- what the window does ----
    void SBnewClick();
    void SbCopyClick();
    void SbEditClick();
    void SbDeleteClick();
    // The picker hands the current entry's code to its edit and closes.
    void SbSelectClick();
    // Goes to the entry the find field's text leads to.
    void FindInBook();
    void DBGrid1TitleClick(int column);
    void FormActivate();
    // The entry window saved this row: the list goes to it when it is a row of its book.
    void entrySaved(uint32_t recNo);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool enterMovesFocus(QWidget *focused) const override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    BookListWindow(gui::WindowHost &host, const Arguments &arguments);
    void buildWidgets();
    void buildToolbar();
    QToolButton *addButton(const QString &name, const QString &text, const QIcon &icon);
    void SetupBookList(const QString &startValue);
    void UpdateButtons();
    void ShowCount();
    void currentMoved(int row);
    void openEntry(QChar mode);
    void pickOrEdit();
    bool handleKey(const QKeyEvent &key, QObject *watched);

    gui::WindowHost &host_;
    ReferenceBook book_;
    std::unique_ptr<BookRows> rows_;
    bool picker_ = false;
    QPointer<QLineEdit> target_;
    bool syncing_ = false;

    QToolBar *toolbar_ = nullptr;
    std::map<QString, QToolButton *> buttons_;
    std::map<QString, QAction *> actions_;
    QLineEdit *editFind_ = nullptr;
    QTableView *grid_ = nullptr;
    gui::TitleHeader *titles_ = nullptr;
    QLabel *labelKol_ = nullptr;
};

} // namespace payroll
