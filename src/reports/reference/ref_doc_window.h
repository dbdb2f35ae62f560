// TFormInfoDoc ("Справочные материалы"): the reference documents of one report or algorithm
// definition. The list of entries, the preview of the current one, the boxes "Название" and
// "Документ" (its buttons open the document and choose the file), "Добавить материал (Ins)" and
// "Удалить материал (Del)". The rules are RefDocList's; the list is written back when the
// window closes.
//
//   TFormInfoDoc::Open(host, massotRecNo);   // the runner's "Документация"
//
// One window per definition: Open brings an open one forward (form "FORMINFODOC", keyed by the
// definition's record number, so two definitions of one name keep their own lists).
#pragma once

#include "reports/reference/ref_doc_list.h"

#include "gui/child_window.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace gui {
class ButtonEdit;
class WindowHost;
} // namespace gui
namespace richtext {
class Document;
class DocumentView;
} // namespace richtext

namespace reports {

class TFormInfoDoc : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FORMINFODOC";

    // Asks for an .rtf or .rvf file, starting at the given file name; the full path or empty.
    using FileChooser = std::function<QString(QWidget *parent, const QString &start)>;

    // Brings forward the window of the definition or opens one; nullptr when none is shown
    // (no base, or the row could not be read: the message was shown).
    static TFormInfoDoc *Open(gui::WindowHost &host, int massotRecNo);

    TFormInfoDoc(gui::WindowHost &host, QWidget *parent = nullptr);
    ~TFormInfoDoc() override;

    // Loads the definition's list and shows the window with its tab.
    bool Execute(int massotRecNo);

    RefDocList &list() { return *list_; }
    void setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

    QListWidget *entryList() const { return entries_; }
    QLineEdit *nameBox() const { return name_; }
    gui::ButtonEdit *pathBox() const { return path_; }
    richtext::DocumentView *previewPane() const { return view_; }
    const richtext::Document &previewDocument() const { return *preview_; }

    // ---- the commands ----
    void addClicked();
    void deleteClicked();
    void chooseFileClicked();
    // "Материал:" and the path box's folder button: the document window on the current file.
    void openClicked();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void fillList();
    void showCurrent();
    void showPreview();
    void entryChosen(int row);

    gui::WindowHost &host_;
    std::unique_ptr<RefDocList> list_;
    std::unique_ptr<richtext::Document> preview_;
    FileChooser chooser_;
    QListWidget *entries_ = nullptr;
    QLineEdit *name_ = nullptr;
    gui::ButtonEdit *path_ = nullptr;
    QLabel *openLabel_ = nullptr;
    richtext::DocumentView *view_ = nullptr;
    bool showing_ = false; // the boxes are being filled from the list
};

} // namespace reports
