// What the document window (TPrintForm) does, without its widgets: the state its caller fills,
// preparing the document, ExecuteOt and Execute, New, Open, Save, Save as and the exports, the
// close query with the write-back, printing and the pages of the preview.
//
// The logic works on the window's editor through DocumentEditor and asks the user through a
// Messenger and DocumentDialogs (file and print dialogs); tests give it scripted fakes and
// print to PDF files. Stored file names are resolved against the base folder given at
// construction, never against the process's current folder.
#pragma once

#include "reports/definitions/text_entries.h"
#include "richtext/pagination.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QPrinter;

namespace common {
class Messenger;
}
namespace richtext {
class Document;
}

namespace reports {

// What the logic needs of the editor it works on (the window's gui::RichTextEditor).
class DocumentEditor
{
public:
    virtual ~DocumentEditor() = default;
    virtual richtext::Document &document() = 0;
    // Shows another document, unmodified, the caret at its start.
    virtual void setDocument(std::unique_ptr<richtext::Document> doc) = 0;
    virtual bool isModified() const = 0;
    virtual void setModified(bool modified) = 0;
    virtual bool isReadOnly() const = 0;
    // The selected part as a document of its own; nullptr when nothing is selected.
    virtual std::unique_ptr<richtext::Document> selection() const = 0;
    // The page setup of the document changed: the text is laid out in the new width.
    virtual void pageChanged() {}
};

// The formats Save as offers, in the order of its filter list.
enum class SaveFormat
{
    Rtf,
    Xlsx,
    Rvf,
    Text,
    UnicodeText,
    Odt,
    Html,
    Pdf,
};

struct SaveFilter
{
    SaveFormat format;
    QString filter;    // as the dialog lists it
    QString extension; // added to a name without one, with its dot
};
const std::vector<SaveFilter> &SaveFilters();
// The filters of Open: RTF and RVF.
QStringList OpenFilters();

// What the print dialog is asked and answers.
struct PrintChoice
{
    int pageCount = 0;             // in: the range offered is 1..pageCount
    bool selectionOffered = false; // in: the editor has a selection
    enum Range
    {
        AllPages,
        PageRange,
        Selection
    } range = AllPages;
    int fromPage = 1, toPage = 1;
    int copies = 1;
    bool collate = true;
};

// File and print dialogs; a cancelled dialog answers false.
class DocumentDialogs
{
public:
    virtual ~DocumentDialogs() = default;
    // `index` comes in as the filter to preselect and goes out as the one chosen.
    virtual bool chooseSaveFile(const QStringList &filters, int &index, QString &path) = 0;
    virtual bool chooseOpenFile(const QStringList &filters, int &index, QString &path) = 0;
    // Sets up `printer` (the printer or a file) and fills the choice.
    virtual bool choosePrint(QPrinter &printer, PrintChoice &choice) = 0;
};

// What closing decided: whether the window may close, and whether the caller's editor is to
// be reloaded from the written-back file (when the caller's window is still open).
struct CloseOutcome
{
    bool close = false;
    bool reloadCaller = false;
    QString reloadFrom; // the full path of the write-back file
};

class PrintFormLogic
{
public:
    PrintFormLogic(DocumentEditor &editor, common::Messenger &messenger, DocumentDialogs &dialogs,
                   QString baseFolder);

    // --- the state a caller fills before ExecuteOt or Execute
    QString DocFileName;    // document to load; relative to the base folder, .rtf or .rvf
    QString SaveFileName;   // written back on close; full path after ExecuteOt
    QString SaveAsFileName; // an existing file becomes the current file (kept by Execute only)
    QString CurFileName;    // what Save writes; empty: Save asks for a name
    QString CallerName;     // the calling window's name (compared without case)
    int Orient = 0;         // 1 landscape for print and preview (the definition's ORIENT)
    bool PageNumbers = false;
    QString PageTitle;
    bool ReadOnlyNote = false;
    std::vector<TInfoColumn> Columns; // the definition's columns (template mode)
    // Margins and sheet size set by the caller (DefMargin): put on the document once it is
    // loaded, since the document carries its page. Not set: the document's own.
    std::optional<richtext::PageSetup> pageSetup;
    // The window's caption: the print job's title and the HTML page's title.
    QString caption;

    // Prepares the document and makes the names full paths; the window then shows itself.
    void ExecuteOt(const QString &callerName);
    // Template mode of the definition editor: `count` + 1 columns are kept.
    void Execute(const std::vector<TInfoColumn> &columns, int count);
    // The first step of both: loads DocFileName, takes SaveAsFileName, clears the modified mark.
    void prepareDocument();

    // --- commands; each answers whether it did what it was asked
    bool newDocument(); // after the close question; the caption becomes "Новый"
    bool open();
    bool save();
    // Writes a file in a chosen format; changes neither CurFileName nor the modified mark.
    bool saveAs(SaveFormat preselected = SaveFormat::Rtf);
    bool saveToExcel() { return saveAs(SaveFormat::Xlsx); }
    bool writeAs(SaveFormat format, const QString &path);

    // The close question and the write-back. A failed write keeps the window open.
    CloseOutcome closeRequested();

    // --- print and preview, from one layout
    richtext::PageCaption pageCaption() const;
    // The sheet printed: the document's, in landscape when Orient is 1.
    richtext::PageSetup printedPage() const;
    // The print dialog, then the chosen pages (or the selection) to its printer. An empty
    // document prints nothing.
    bool print();
    // Prints without a dialog (the choice as given) to a printer set up by the caller.
    bool print(QPrinter &printer, const PrintChoice &choice);
    // The pages the preview shows; nullptr when the document has none.
    std::shared_ptr<const richtext::PageLayout> previewPages() const;

    // A stored name as a path: relative names under the base folder (case ignored).
    QString resolve(const QString &name) const;

private:
    // The close question; true when the window may go on (closing, or a new document).
    bool askToSave(bool &declined);
    bool writeDocument(const QString &path);
    void failed(const QString &error);

    DocumentEditor &editor_;
    common::Messenger &messenger_;
    DocumentDialogs &dialogs_;
    QString baseFolder_;
};

} // namespace reports
