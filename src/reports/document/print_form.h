// The document window ("Форма для печати"): every rich-text document of the program is shown,
// edited, saved, exported, previewed and printed here. A child window holding a
// gui::RichTextEditor with two toolbars, a context menu and a status bar; what it does lives in
// PrintFormLogic (print_form_logic.h), which the tests drive without the window.
//
// How a caller opens a document (or through gui::Services::OpenDocumentWindow, which does the
// same, see document_window_service.h):
//   auto *w = new TPrintForm(host);              // every call makes a window of its own
//   w->setCaption("Отчет: " + name);
//   w->logic().pageSetup = page;                 // DefMargin of the definition, optional
//   w->logic().Orient = def.ORIENT;
//   w->editor().setReadOnly(def.EDITREP);
//   w->logic().DocFileName = "TXT\\ot12_3.rvf";  // or load into w->editor() directly
//   w->logic().SaveFileName = ...;               // the write-back file, optional
//   w->ExecuteOt(callerWindowName, callerEditor); // shows it
// The window frees itself when closed.
#pragma once

#include "gui/child_window.h"
#include "reports/document/print_form_logic.h"
#include "richtext/editing.h"

#include <QPointer>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QToolBar;

namespace gui {
class RichTextEditor;
class WindowHost;
} // namespace gui

namespace reports {

class TPrintForm : public gui::ChildWindow
{
    Q_OBJECT
public:
    // `dialogs` replaces the file and print dialogs (tests); nullptr: the real ones.
    explicit TPrintForm(gui::WindowHost &host, DocumentDialogs *dialogs = nullptr);
    ~TPrintForm() override;

    gui::RichTextEditor &editor() { return *editor_; }
    PrintFormLogic &logic() { return *logic_; }
    void setCaption(const QString &caption);

    // Prepares the document, keeps the caller (its window's name and its editor, reloaded from
    // the write-back file when this window closes) and shows the window with its tab.
    void ExecuteOt(const QString &callerName, gui::RichTextEditor *callerEditor);
    // Template mode of the definition editor.
    void Execute(const std::vector<TInfoColumn> &columns, int count);

    // The window's commands (toolbar, keys, context menu, the preview's "Печать").
    bool newDocument();
    bool openDocument();
    bool saveDocument();
    bool saveDocumentAs();
    bool saveToExcel();
    bool print();
    // Opens a preview of the pages; false (and no window) for an empty document.
    bool preview();
    void setReadOnly(bool on);

    QString statusText() const;       // the first status panel
    QString readOnlyNoteText() const; // the second

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    class EditorLink;
    class Dialogs;
    void show();
    void buildToolbars();
    void buildFormatBar(QToolBar *bar);
    QMenu *paragraphMenu();
    QMenu *insertMenu();
    QMenu *tableMenu();
    void buildContextMenu();
    void buildStatusBar();
    void giveBackToCaller(const CloseOutcome &outcome);
    void refreshLookButtons();
    void refreshParagraphButtons();

    gui::WindowHost &host_;
    gui::RichTextEditor *editor_;
    std::unique_ptr<EditorLink> link_;
    std::unique_ptr<DocumentDialogs> ownDialogs_;
    std::unique_ptr<PrintFormLogic> logic_;
    QPointer<gui::RichTextEditor> callerEditor_;
    bool editing_ = false; // an edit is under way: its caret moves are not shown
    QLabel *status_ = nullptr;
    QLabel *note_ = nullptr;
    QAction *readOnlyAction_ = nullptr;
    QAction *bold_ = nullptr, *italic_ = nullptr, *underline_ = nullptr, *strike_ = nullptr,
            *overline_ = nullptr;
    QAction *alignActions_[4] = {};
    QAction *bullets_ = nullptr, *numbering_ = nullptr;
    richtext::SortOptions sortOptions_;
};

} // namespace reports
