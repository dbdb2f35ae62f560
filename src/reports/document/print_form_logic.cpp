#include "reports/document/print_form_logic.h"

#include "common/messenger.h"
#include "common/paths.h"
#include "richtext/document_io.h"
#include "richtext/rtf.h"
#include "richtext/rvf_format.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>

namespace reports {

namespace {

const QString kRtf = QStringLiteral("rtf");
const QString kRvf = QStringLiteral("rvf");

QString extensionOf(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

bool samePath(const QString &a, const QString &b)
{
    return !a.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

const std::vector<SaveFilter> &SaveFilters()
{
    static const std::vector<SaveFilter> filters{
        {SaveFormat::Rtf, QStringLiteral("RTF (*.rtf)"), QStringLiteral(".rtf")},
        {SaveFormat::Xlsx, QStringLiteral("Книга Excel (*.xlsx)"), QStringLiteral(".xlsx")},
        {SaveFormat::Rvf, QStringLiteral("RVF (*.rvf)"), QStringLiteral(".rvf")},
        {SaveFormat::Text, QStringLiteral("Текст (*.txt)"), QStringLiteral(".txt")},
        {SaveFormat::UnicodeText, QStringLiteral("Текст в Юникоде (*.txt)"),
         QStringLiteral(".txt")},
        {SaveFormat::Odt, QStringLiteral("Документ OpenDocument (*.odt)"), QStringLiteral(".odt")},
        {SaveFormat::Html, QStringLiteral("HTML (*.html)"), QStringLiteral(".html")},
        {SaveFormat::Pdf, QStringLiteral("PDF (*.pdf)"), QStringLiteral(".pdf")},
    };
    return filters;
}

QStringList OpenFilters()
{
    return {QStringLiteral("RTF (*.rtf)"), QStringLiteral("RVF (*.rvf)")};
}

PrintFormLogic::PrintFormLogic(DocumentEditor &editor, common::Messenger &messenger,
                               DocumentDialogs &dialogs, QString baseFolder)
    : editor_(editor), messenger_(messenger), dialogs_(dialogs), baseFolder_(std::move(baseFolder))
{
}

QString PrintFormLogic::resolve(const QString &name) const
{
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return name;
    return common::PathUnder(baseFolder_, name);
}

void PrintFormLogic::failed(const QString &error)
{
    messenger_.ErrorBox(nullptr, error);
}

// Documents read for the editor hold long tables as chains, which it shows at once.
constexpr bool kForEditor = true;

// --- preparing

void PrintFormLogic::prepareDocument()
{
    if (!DocFileName.isEmpty()) {
        const QString path = resolve(DocFileName);
        if (QFileInfo(path).isFile()) {
            auto fresh = std::make_unique<richtext::Document>();
            const QString ext = extensionOf(path);
            if (ext == kRtf || ext == kRvf) {
                // A file that is there but cannot be read is told about and left as it is;
                // the window opens empty.
                QString error;
                if (richtext::loadDocumentFile(path, *fresh, &error, kForEditor))
                    CurFileName = path;
                else
                    failed(error), fresh = std::make_unique<richtext::Document>();
            }
            editor_.setDocument(std::move(fresh));
        }
    }
    if (!SaveAsFileName.isEmpty()) {
        const QString path = resolve(SaveAsFileName);
        if (QFileInfo(path).isFile())
            CurFileName = path;
    }
    if (pageSetup) {
        richtext::PageSetup &page = editor_.document().pageSetup();
        const bool landscape = page.landscape;
        page = *pageSetup;
        page.landscape = landscape;
        editor_.pageChanged();
    }
    editor_.setModified(false);
}

void PrintFormLogic::ExecuteOt(const QString &callerName)
{
    prepareDocument();
    DocFileName = resolve(DocFileName);
    SaveFileName = resolve(SaveFileName);
    CurFileName = SaveFileName;
    CallerName = callerName;
}

void PrintFormLogic::Execute(const std::vector<TInfoColumn> &columns, int count)
{
    Columns.assign(columns.begin(), columns.begin() + std::clamp<qsizetype>(
                                                          count + 1, 0, qsizetype(columns.size())));
    prepareDocument();
}

// --- files

bool PrintFormLogic::writeDocument(const QString &path)
{
    QString error;
    const QString ext = extensionOf(path);
    bool ok = false;
    if (ext == kRvf)
        ok = richtext::writeFileAtomically(path, richtext::writeRvf(editor_.document()), &error);
    else if (ext == kRtf)
        ok = richtext::writeFileAtomically(path, richtext::writeRtf(editor_.document()), &error);
    else
        ok = richtext::saveDocumentFile(editor_.document(), path, &error);
    if (!ok)
        failed(error);
    return ok;
}

bool PrintFormLogic::save()
{
    if (CurFileName.isEmpty())
        return saveAs();
    if (!writeDocument(CurFileName))
        return false;
    editor_.setModified(false);
    return true;
}

bool PrintFormLogic::saveAs(SaveFormat preselected)
{
    const std::vector<SaveFilter> &filters = SaveFilters();
    QStringList names;
    int index = 0;
    for (size_t i = 0; i < filters.size(); ++i) {
        names << filters[i].filter;
        if (filters[i].format == preselected)
            index = int(i);
    }
    QString path;
    if (!dialogs_.chooseSaveFile(names, index, path) || path.isEmpty() || index < 0 ||
        index >= int(filters.size()))
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += filters[index].extension;
    return writeAs(filters[index].format, path);
}

bool PrintFormLogic::writeAs(SaveFormat format, const QString &path)
{
    const richtext::Document &doc = editor_.document();
    QString error;
    bool ok = false;
    switch (format) {
    case SaveFormat::Rtf:
        ok = richtext::writeFileAtomically(path, richtext::writeRtf(doc), &error);
        break;
    case SaveFormat::Rvf:
        ok = richtext::writeFileAtomically(path, richtext::writeRvf(doc), &error);
        break;
    case SaveFormat::Xlsx:
        ok = richtext::exportXlsx(doc, path, &error);
        break;
    case SaveFormat::Text: {
        int replaced = 0;
        const QByteArray bytes =
            richtext::writePlainText(doc, richtext::TextEncoding::Cp1251, 80, &replaced);
        if (replaced > 0)
            messenger_.WarningBox(
                nullptr, QStringLiteral("В кодировке Windows нет знаков текста: %1. Они будут "
                                        "записаны как \"?\"")
                             .arg(replaced));
        ok = richtext::writeFileAtomically(path, bytes, &error);
        break;
    }
    case SaveFormat::UnicodeText:
        ok = richtext::writeFileAtomically(
            path, richtext::writePlainText(doc, richtext::TextEncoding::Utf16), &error);
        break;
    case SaveFormat::Odt:
        ok = richtext::exportOdt(doc, path, &error);
        break;
    case SaveFormat::Html:
        ok = richtext::exportHtml(doc, path, caption, QStringLiteral("img"), &error);
        break;
    case SaveFormat::Pdf:
        ok = richtext::exportPdf(doc, path, pageCaption(), &error, printedPage());
        break;
    }
    if (!ok)
        failed(error);
    return ok;
}

bool PrintFormLogic::open()
{
    QString path;
    int index = 0;
    if (!dialogs_.chooseOpenFile(OpenFilters(), index, path) || path.isEmpty())
        return false;
    auto fresh = std::make_unique<richtext::Document>();
    QString error;
    if (!richtext::loadDocumentFile(path, *fresh, &error, kForEditor)) {
        failed(error);
        return false;
    }
    editor_.setDocument(std::move(fresh));
    return true;
}

bool PrintFormLogic::askToSave(bool &declined)
{
    declined = false;
    if (editor_.isReadOnly() || !editor_.isModified())
        return true;
    switch (messenger_.ConfirmCancelBox(nullptr, QStringLiteral("Сохранить изменения?"))) {
    case common::DialogResult::Yes:
        return save();
    case common::DialogResult::No:
        declined = true;
        return true;
    default:
        return false;
    }
}

bool PrintFormLogic::newDocument()
{
    bool declined = false;
    if (!askToSave(declined))
        return false;
    CurFileName.clear();
    caption = QStringLiteral("Новый");
    auto fresh = std::make_unique<richtext::Document>();
    fresh->pageSetup() = editor_.document().pageSetup();
    editor_.setDocument(std::move(fresh));
    return true;
}

// --- closing

CloseOutcome PrintFormLogic::closeRequested()
{
    const bool modified = editor_.isModified();
    const QString saved = CurFileName;
    bool declined = false;
    if (!askToSave(declined))
        return {};
    if (declined || SaveFileName.isEmpty())
        return {true, false, {}};
    // The document goes back to its file unless that file is what Save just wrote or the
    // document is as it was read or last saved.
    const bool justSaved = modified && !editor_.isModified() && samePath(saved, SaveFileName);
    if (modified && !justSaved) {
        if (!writeDocument(SaveFileName))
            return {};
        editor_.setModified(false);
    }
    const QString back = SaveFileName;
    DocFileName.clear();
    SaveFileName.clear();
    return {true, true, back};
}

// --- print and preview

richtext::PageCaption PrintFormLogic::pageCaption() const
{
    return {PageNumbers, PageTitle, 10};
}

richtext::PageSetup PrintFormLogic::printedPage() const
{
    richtext::PageSetup page = editor_.document().pageSetup();
    if (Orient == 1)
        page.landscape = true;
    return page;
}

bool PrintFormLogic::print()
{
    const richtext::PageLayout pages(editor_.document(), pageCaption(), printedPage());
    if (pages.pageCount() == 0)
        return false;
    PrintChoice choice;
    choice.pageCount = pages.pageCount();
    choice.toPage = pages.pageCount();
    choice.selectionOffered = editor_.selection() != nullptr;
    QPrinter printer(QPrinter::HighResolution);
    if (!dialogs_.choosePrint(printer, choice))
        return false;
    return print(printer, choice);
}

bool PrintFormLogic::print(QPrinter &printer, const PrintChoice &choice)
{
    richtext::PrintOptions options;
    options.caption = pageCaption();
    options.page = printedPage();
    options.jobTitle = caption;
    options.copies = choice.copies;
    options.collate = choice.collate;
    std::unique_ptr<richtext::Document> part;
    if (choice.range == PrintChoice::Selection)
        part = editor_.selection();
    if (choice.range == PrintChoice::PageRange) {
        options.fromPage = choice.fromPage;
        options.toPage = choice.toPage;
    }
    const richtext::PageLayout pages(part ? *part : editor_.document(), options.caption,
                                     options.page);
    if (pages.pageCount() == 0)
        return false;
    QString error;
    if (!richtext::printPages(pages, printer, options, &error)) {
        failed(error);
        return false;
    }
    return true;
}

std::shared_ptr<const richtext::PageLayout> PrintFormLogic::previewPages() const
{
    auto pages = std::make_shared<const richtext::PageLayout>(editor_.document(), pageCaption(),
                                                              printedPage());
    if (pages->pageCount() == 0)
        return nullptr;
    return pages;
}

} // namespace reports
