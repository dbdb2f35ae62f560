// The parts of a run's document around its table: templates with the sum lines filled, the sum
// sheet, the statistics of an algorithm, and the copies of the kind "DOC".
#include "reports/definitions/report_look.h"
#include "reports/engine/report_engine.h"
#include "reports/output/excel_output.h"
#include "reports/output/report_document.h"
#include "reports/workspace/report_workspace.h"
#include "reports/workspace/stored_documents.h"

#include "common/messenger.h"
#include "common/numbers.h"
#include "common/paths.h"
#include "data/data_module.h"
#include "lang/analyzer.h"
#include "richtext/search.h"
#include "richtext/styles.h"

#include <QFileInfo>

namespace reports {

namespace {

constexpr int kBodyStyle = 0, kDoubleStyle = 7, kItogStyle = 8;
constexpr int kLeft = 0, kCentre = 1, kRight = 2;

bool named(const QString &name)
{
    return !name.trimmed().isEmpty();
}

bool isWorkbook(const QString &name)
{
    return WorkbookTemplateKind(name) != WorkbookTemplate::None;
}

// Formulas run for a template say which entry failed: Поле "<Name>".
class EntryPrefix
{
public:
    // The old prefix is saved here and put back by the destructor, so it ends with the scope on
    // every way out, an exception included. A null analyzer makes both ends do nothing.
    EntryPrefix(lang::TLexicalAnalyzer *analyzer, const QString &name) : analyzer_(analyzer)
    {
        if (analyzer_) {
            old_ = analyzer_->messagePrefix();
            analyzer_->setMessagePrefix(ColumnTextName(name));
        }
    }
    ~EntryPrefix()
    {
        if (analyzer_)
            analyzer_->setMessagePrefix(old_);
    }

private:
    lang::TLexicalAnalyzer *analyzer_;
    QString old_;
};

} // namespace

// An empty result means the stored name could not be resolved; callers test for that before they
// use the path.
QString ReportDocument::templatePath(const QString &name) const
{
    const common::ResolvedPath r =
        common::ResolveStoredPath(e_.ctx.dm.BaseFolder(), name.trimmed());
    return r.ok ? r.path : QString();
}

// A named template must exist and, when `read`, read; otherwise the user is told and false
// returned.
bool ReportDocument::checkTemplate(const QString &name, bool read)
{
    // A template without a name is an optional part left out, so it passes the check and no
    // message appears.
    if (!named(name))
        return true;
    const QString path = templatePath(name);
    common::Messenger &messenger = e_.ctx.dm.messenger();
    // A folder with the template's name also fails here, because isFile() accepts files alone.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        messenger.AttentionBox(nullptr, QStringLiteral("Не нахожу шаблон документа \"") +
                                            name.trimmed() + QStringLiteral("\" !!!"));
        return false;
    }
    if (!read || isWorkbook(name))
        return true; // a workbook is filled by the Excel side of the run
    // The trial read goes into a scratch document that is dropped at once. It brings a reading
    // error forward to this check; the text that gets printed is loaded again later into the Work
    // buffer.
    richtext::Document scratch;
    QString message;
    if (!ReadTemplateFile(path, scratch, &message)) {
        messenger.ErrorBox(nullptr, message);
        return false;
    }
    return true;
}

bool ReportDocument::LoadTemplateMasks()
{
    if (e_.ctx.kind == ReportKind::DOC)
        return checkTemplate(masks.MaskMain);
    // The result is dropped on purpose of the return value: a bad sum sheet template is told to
    // the user, but the title template alone decides what the caller gets.
    checkTemplate(masks.MaskSumSheet);
    return checkTemplate(masks.MaskTitle);
}

bool ReportDocument::CheckEmployeeDocumentTemplates()
{
    // Only whether they exist: a document whose template does not read is skipped, and the
    // window still opens.
    if (!checkTemplate(masks.MaskMain, false))
        return false;
    // As in LoadTemplateMasks, a missing sum sheet gives a message and does not change the result.
    checkTemplate(masks.MaskSumSheet, false);
    return checkTemplate(masks.MaskTitle, false);
}

// Puts the value of entry i in place of its marker in the Work buffer, so the template must
// already be loaded there. The index runs over visible and hidden entries alike.
int ReportDocument::ReplaceColumnMarker(int i, const QString &value)
{
    const RunColumn &c = e_.columns.entries[size_t(i)];
    // Without the fillHypertext hook a column of type "G" ignores `value`: its marker is replaced
    // by empty text, so that the marker's name does not stay in the document.
    if (!copyHooks.fillHypertext &&
        c.Type.trimmed().compare(QLatin1String("G"), Qt::CaseInsensitive) == 0) {
        // Hypertext columns are filled only in one-employee documents.
        ws_.work().moveCaretToStart();
        // A negative CountIn is passed on as 0.
        return richtext::replaceText(ws_.work(), c.Name, QString(), {}, std::max(c.CountIn, 0));
    }
    return ws_.SubstituteField(Buffer::Work, c, value);
}

// The hidden entries (the sum lines) in Work: each marker by the entry's sum; on the sum sheet a
// breakdown entry's marker by its table.
void ReportDocument::fillSumLines(bool sumSheet)
{
    ReportColumns &cols = e_.columns;
    // Hidden entries follow the visible ones in the list. With 5 visible entries out of 8, this
    // loop handles indexes 5, 6 and 7.
    for (int i = cols.VisibleColumnCount; i < cols.ColumnCount(); ++i) {
        const RunColumn &c = cols.entries[size_t(i)];
        if (sumSheet && c.isPayTypeBreakdown()) {
            // The breakdown over all groups is first built as a table in the Hyper buffer, and
            // that buffer then replaces the marker. Its previous content must not be needed at
            // this point.
            const PayTypeCell all = e_.payTypes.CellData(i, e_.payTypes.AllGroupsKey());
            PayTypeSumTable(ws_.hyper(), c, all, payTypeTables(false));
            ws_.work().moveCaretToStart();
            richtext::replaceWithDocument(ws_.work(), c.Name, ws_.hyper(), {},
                                          std::max(c.CountIn, 0));
            continue;
        }
        // The prefix has to be in place before ColumnValueText runs, since a formula's message is
        // raised during that call. It is restored at the end of each pass.
        EntryPrefix prefix(e_.ctx.analyzer, c.Name);
        ReplaceColumnMarker(i, cols.ColumnValueText(i, ValueMode::GroupSum, false));
    }
}

// Work is cleared, loaded and filled before it is appended, so the substitution touches this
// template and not the parts already in Main. False means that nothing was appended, either
// because no template is named or because loading failed.
bool ReportDocument::AddTemplateWithSums(const QString &name)
{
    if (!named(name))
        return false;
    ws_.Clear(Buffer::Work);
    if (!ws_.LoadTemplate(Buffer::Work, common::PathUnder(e_.ctx.dm.BaseFolder(), name.trimmed())))
        return false;
    fillSumLines(false);
    ws_.AppendFromEditor(Buffer::Work, Buffer::Main);
    return true;
}

void ReportDocument::AddTitle()
{
    // The result is not needed: without a title template the document starts with its next part.
    AddTemplateWithSums(masks.MaskTitle);
}

void ReportDocument::AddClosingParts()
{
    const ReportKind kind = e_.ctx.kind;
    // Other kinds of report get neither the footer nor a sum sheet from here.
    if (kind != ReportKind::SR && kind != ReportKind::SUM && kind != ReportKind::SPI)
        return;
    AddTemplateWithSums(masks.MaskFooter);
    // The choice depends on whether a template is named, not on whether it loads. A named sum
    // sheet that fails does not fall back to the plain one.
    if (named(masks.MaskSumSheet))
        AddSumSheet();
    else
        AddPlainSumSheet();
}

void ReportDocument::AddSumSheet()
{
    const QString name = masks.MaskSumSheet.trimmed();
    if (isWorkbook(name))
        return; // the run fills it as a workbook of its own (FillExcelTemplate)
    if (!e_.ctx.look.ITOG_LIST)
        return;
    const QString path = templatePath(name);
    if (path.isEmpty())
        return; // reported when the run started
    ws_.Clear(Buffer::Work);
    if (!ws_.LoadTemplate(Buffer::Work, path))
        return;
    fillSumLines(true);
    // The last argument asks for a new page. It is true when ITOGSEP is set and the run has more
    // than totals; with TotalsOnly set, the sums follow on directly whatever ITOGSEP says.
    ws_.AppendFromEditor(Buffer::Work, Buffer::Main, !e_.ctx.TotalsOnly && e_.ctx.look.ITOGSEP);
}

// Builds the sum sheet without a template: one table row for each entry with Sum equal to 1,
// visible or hidden, in the order of the entries.
void ReportDocument::AddPlainSumSheet()
{
    const ReportDefine &look = e_.ctx.look;
    if (!look.ITOG_LIST)
        return;
    ReportColumns &cols = e_.columns;
    // The indexes are collected first because the table needs its row count when it is created.
    std::vector<int> summed;
    for (int i = 0; i < cols.ColumnCount(); ++i)
        if (cols.entries[size_t(i)].Sum == 1)
            summed.push_back(i);
    // This comes before anything is written, so a run without summed entries leaves no header or
    // heading with nothing under it.
    if (summed.empty())
        return;
    richtext::Document &main = ws_.main();
    if (look.ITOGSEP)
        AddSheetHeader(false);
    else
        main.addParagraph(QString(), kBodyStyle, kLeft);
    if (look.ITOG_CELLS) // "Выводить строку ИТОГО"
        main.addParagraph(QStringLiteral("ИТОГО"), kItogStyle, kLeft);
    richtext::Table t = main.addTable(int(summed.size()), 2);
    InitTable(t, look);
    // Widths are counted in units of xWidth_: if it were 7, the columns would be 280 and 175 wide.
    t.setColumnWidth(0, richtext::ColumnWidth::fixed(40 * xWidth_));
    t.setColumnWidth(1, richtext::ColumnWidth::fixed(25 * xWidth_));
    for (int r = 0; r < int(summed.size()); ++r) {
        const RunColumn &c = cols.entries[size_t(summed[size_t(r)])];
        // An entry with a group is shown as "Group.Name"; without one the dot is left out too.
        const QString group = c.Group.trimmed();
        t.setCellText(r, 0, (group.isEmpty() ? QString() : group + QLatin1Char('.')) + c.Name,
                      kBodyStyle, kLeft);
        // Dec only selects the form here. Nonzero gives two decimals, so 1234.5 is shown as
        // 1234.50; zero gives the rounded sum in the general format.
        t.setCellText(r, 1,
                      c.Dec != 0 ? common::FormatNumber(15, 2, QLatin1Char('.'), c.GroupSum, false)
                                 : common::FormatGeneral15(common::RoundValue(2, c.GroupSum)),
                      kBodyStyle, kRight);
    }
    t.setFrameColor(richtext::fromWinColor(look.COLOR_BORD));
    main.addParagraph(QString(), kBodyStyle, kCentre);
}

// Writes straight to the end of Main without a template or the Work buffer. The caption comes from
// `heading`, which must be set before the call.
void ReportDocument::AddCalcStatistics(int newDocs, int fixedDocs, double sum)
{
    richtext::Document &main = ws_.main();
    main.addParagraph(QStringLiteral("Расчет \"") + heading.caption +
                          QStringLiteral("\" завершен!"),
                      kItogStyle, kCentre);
    main.addParagraph(QStringLiteral("Статистика расчета"), kItogStyle, kCentre);
    main.addParagraph(QString(), kBodyStyle, kCentre);
    main.addParagraph(QStringLiteral("Новых документов: ") + QString::number(newDocs), kDoubleStyle,
                      kCentre);
    main.addParagraph(QStringLiteral("Исправленных документов: ") + QString::number(fixedDocs),
                      kDoubleStyle, kCentre);
    main.addParagraph(QStringLiteral("Всего на сумму ") +
                          common::FormatNumber(10, 2, QLatin1Char('.'), sum, false),
                      kDoubleStyle, kCentre);
}

// Adds one employee's copy of the main template to Main: load into Work, fill the markers,
// measure, decide about the page, append. used_ and copies_ carry the state of the current page
// from one call to the next, so the calls must follow the order of the copies.
void ReportDocument::FillTemplateForEmployee()
{
    if (mainTemplateFailed_ || !named(masks.MaskMain))
        return;
    ws_.Clear(Buffer::Work);
    if (!ws_.LoadTemplate(Buffer::Work,
                          common::PathUnder(e_.ctx.dm.BaseFolder(), masks.MaskMain.trimmed()))) {
        mainTemplateFailed_ = true; // told once, not for every employee
        return;
    }
    richtext::Document &work = ws_.work();
    // Work takes over Main's page setup before anything is measured, so that the copy is laid out
    // for the page it will land on.
    work.pageSetup() = ws_.main().pageSetup();
    // This hook sees the template with its markers still unfilled.
    if (copyHooks.afterLoad)
        copyHooks.afterLoad();
    ReportColumns &cols = e_.columns;
    // Unlike fillSumLines, this goes through visible and hidden entries, and takes values by
    // formula instead of group sums.
    for (int i = 0; i < cols.ColumnCount(); ++i) {
        EntryPrefix prefix(e_.ctx.analyzer, cols.entries[size_t(i)].Name);
        if (copyHooks.entryStep)
            copyHooks.entryStep(i, cols.ColumnCount());
        ReplaceColumnMarker(i, cols.ColumnValueText(i, ValueMode::Formula, false));
    }
    // Measured after the markers are filled, because the values can change the number of lines.
    const double height = copyHooks.copyHeight ? copyHooks.copyHeight(work) : work.layoutHeight();
    const double page = copyHooks.pageHeight ? copyHooks.pageHeight()
                                             : ws_.main().pageSetup().textRectPx().height();
    const ReportDefine &look = e_.ctx.look;
    // With AUTOLIST the height decides, otherwise the number of copies, at least one to a page.
    // With STRLIST 2, copies_ is 0 and 1 for the first two copies, which fit; at 2 the third asks
    // for a new page.
    const bool fits =
        look.AUTOLIST ? FitsOnSheet(page, used_, height) : copies_ < std::max(look.STRLIST, 1);
    // An empty Main already offers a fresh page, so the first copy never asks for another and no
    // blank sheet comes out in front.
    const bool newPage = !fits && !ws_.main().isEmpty();
    if (newPage) {
        // The new page starts with this copy's height already taken. copies_ goes back to 0
        // because the increment below counts this copy.
        used_ = height;
        copies_ = 0;
    }
    ws_.AppendFromEditor(Buffer::Work, Buffer::Main, newPage);
    ++copies_;
}

} // namespace reports
