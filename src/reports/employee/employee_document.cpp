// The one-employee document, step by step: the start (period, run state, employee, tables,
// definition, pay calculation), the variables and the interval, then the document itself
// (parameters, code, entries, templates, the copies on pages, the result saved and shown).
#include "reports/employee/employee_document.h"

#include "reports/definitions/definition_record.h"
#include "reports/definitions/definition_texts.h"
#include "reports/definitions/report_kinds.h"
#include "reports/definitions/report_look.h"
#include "reports/definitions/saved_parms.h"
#include "reports/definitions/text_formats.h"
#include "reports/engine/report_engine.h"
#include "reports/output/report_document.h"
#include "reports/runner/parms_form.h"
#include "reports/workspace/report_workspace.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "common/paths.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "data/record_services.h"
#include "data/run_lock.h"
#include "gui/services.h"
#include "lang/analyzer.h"
#include "lang/lang_error.h"
#include "lang/payroll/pay_main_calc.h"
#include "lang/payroll/pay_run_state.h"
#include "lang/payroll/report_tables.h"
#include "lang/program.h"
#include "lang/value.h"
#include "lang/vars.h"
#include "richtext/document_io.h"
#include "xbase/table.h"

#include <QDir>
#include <QFileInfo>

namespace reports {

namespace {

// Entries above this many show the progress window; events go through every kEventStep.
constexpr int kProgressEntries = 100;
constexpr int kEventStep = 50;

lang::Value dateValue(const QDate &date)
{
    return lang::Value::date(double(common::DayNumber(date)));
}

lang::Value firstDayOf(const QString &monthKey)
{
    return dateValue(common::KeyToDate(monthKey.left(6), QStringLiteral("min")));
}

struct Compiled
{
    lang::Program program;
    int count = 0;
};

class EmployeeDocument
{
public:
    EmployeeDocument(data::TDMform &dm, EmployeeDocumentHost &host,
                     const EmployeeDocumentSetup &setup)
        : dm_(dm), host_(host), setup_(setup)
    {
    }

    bool run(int recNo);

private:
    common::Messenger &messenger() { return host_.messenger(); }
    bool start(int recNo);
    bool openTables();
    bool askInterval();
    bool buildDocument();
    // The key of the saved values: "o" and the number, whatever the family (an algorithm's
    // document included), as every one-employee document keeps them.
    QString documentKey() const { return ReportKey(false, def_.NO_OT); }
    void loadParameters();
    bool askParameters();
    void fillDocuments(ReportDocument &doc);
    bool showResult();
    template <class F> bool guarded(F &&f);
    void compile(const QString &text, const QString &name, Compiled &code);
    void runCode(Compiled &code);

    data::TDMform &dm_;
    EmployeeDocumentHost &host_;
    const EmployeeDocumentSetup &setup_;
    ReportWorkspace *ws_ = nullptr;
    ReportDefinition def_;
    QString fromKey_, toKey_;
    lang::TVars vars_;
    DefinitionTexts texts_;
    Compiled before_, perDocument_;
    std::unique_ptr<ReportEngine> engine_;
    std::unique_ptr<lang::TLexicalAnalyzer> analyzer_;
};

bool EmployeeDocument::run(int recNo)
{
    data::RunLock lock(QStringLiteral("документ по сотруднику"));
    if (!lock.owned()) {
        messenger().WarningBox(nullptr, data::RunLock::BusyMessage());
        return false;
    }
    ws_ = setup_.workspace ? setup_.workspace : ProcessWorkspace();
    if (!ws_) {
        messenger().ErrorBox(nullptr, QStringLiteral("Рабочие буферы отчетов не подготовлены"));
        return false;
    }
    // The programs' report tables are the workspace's while the document is built.
    lang::ReportTablesScope tables(&ws_->scriptTables());
    if (!start(recNo))
        return false;
    lang::CurrentVarsScope current(&vars_);
    const QDate payMonth = common::PayMonthBound(QStringLiteral("min"));
    vars_.Add(QStringLiteral("Дата"), dateValue(payMonth));
    vars_.Add(QStringLiteral("ТекДата"), dateValue(payMonth));
    vars_.Add(QStringLiteral("ДатНач"), firstDayOf(fromKey_));
    vars_.Add(QStringLiteral("ДатКон"), firstDayOf(toKey_));
    if (def_.PUT_DATE && !askInterval())
        return false;
    const ReportKind kind = KindOf(def_.ID_OT);
    if (kind == ReportKind::RAS) {
        messenger().InfoBox(nullptr, QStringLiteral("Для вида отчета \"Расчетная ведомость\" "
                                                    "вывод не предусмотрен"));
        return false;
    }
    if (kind != ReportKind::DOC)
        return false; // other kinds make no one-employee document
    const bool made = buildDocument();
    analyzer_.reset();
    engine_.reset();
    return made;
}

// Steps before the variables: the period, soft seek off, the run state of the language emptied,
// the employee, the tables, the definition and the employee's pay calculated again.
bool EmployeeDocument::start(int recNo)
{
    data::SetNowDate(dm_);
    dm_.SoftSeek(false);
    lang::PayRunState &pay = lang::payRunState();
    pay.Matrix.Clear();
    pay.ExcelCells.clear();
    lang::ClearReportTables();
    dm_.ClearOpenedTables();
    ws_->Clear();

    if (!dm_.TableSR.isOpen() || dm_.TableSR->eof() ||
        dm_.TableSR->number(dm_.TableSR->fieldIndex("TN")) == 0) {
        messenger().InfoBox(nullptr, QStringLiteral("Не выбран сотрудник"));
        return false;
    }
    if (!openTables())
        return false;
    if (recNo < 1 && (recNo = FindStandardStatement(dm_)) == 0)
        return false;
    std::optional<ReportDefinition> loaded = LoadDefinition(dm_, recNo);
    if (!loaded)
        return false;
    def_ = *loaded;
    fromKey_ = toKey_ = common::CurrentPayMonth();
    if (setup_.mainCalculation)
        setup_.mainCalculation->RunMainCalc();
    return true;
}

// The tables the document's programs read, open and each on the order they expect.
bool EmployeeDocument::openTables()
{
    const struct
    {
        data::TableObject &table;
        const char *name;
        const char *tag;
    } tables[] = {{dm_.TableKadrs, "KADRS", "KD1"}, {dm_.TableManTable, "MANTABLE", "MT1"},
                  {dm_.TableInfo, "INFO", "Inf1"},  {dm_.TableOne, "SPRONE", "ONE_1"},
                  {dm_.TableOt, "MASSOT", "Ot1"},   {dm_.TableZarArc, "ZARARC", "NK_1"},
                  {dm_.TableZar, "ZARVX", "ZAR_1"}};
    for (const auto &t : tables) {
        const data::OpenRequest request{QStringLiteral("DBF\\"), QString::fromLatin1(t.name),
                                        QString::fromLatin1(t.tag)};
        if (!dm_.OpenApDBF(t.table, request).ok())
            return false;
    }
    return true;
}

// PUT_DATE: the months of the document, from the last ones asked, else the month before the
// pay month. The months chosen are stored whatever the answer.
bool EmployeeDocument::askInterval()
{
    const QString before = common::AddMonthsToKey(common::CurrentPayMonth(), -1);
    QString from = def_.DAT1.isValid() ? common::DateToKey(true, def_.DAT1) : before;
    QString to = def_.DAT2.isValid() ? common::DateToKey(true, def_.DAT2) : before;
    const EmployeeDocumentHost::Interval answer = host_.AskInterval(from, to, def_.NAMEOT);
    if (answer == EmployeeDocumentHost::Interval::Unavailable) {
        messenger().WarningBox(nullptr, QStringLiteral("Запрос интервала дат пока недоступен"));
        return false;
    }
    ReportDefinition changed = def_;
    changed.DAT1 = common::KeyToDate(from, QStringLiteral("min"));
    changed.DAT2 = common::KeyToDate(to, QStringLiteral("min"));
    if (changed != def_ && WriteDefinition(dm_, changed, def_))
        def_ = changed;
    if (answer != EmployeeDocumentHost::Interval::Confirmed)
        return false;
    fromKey_ = from;
    toKey_ = to;
    vars_.SetVar(QStringLiteral("ДатНач"), firstDayOf(from));
    vars_.SetVar(QStringLiteral("ДатКон"), firstDayOf(to));
    data::SetDate(dm_, from, to);
    return true;
}

// A compile or run-time error of the definition's code: the language's report, and the
// document stops.
template <class F> bool EmployeeDocument::guarded(F &&f)
{
    try {
        f();
        return true;
    } catch (const lang::Error &e) {
        messenger().ErrorBox(nullptr, e.message());
    } catch (const std::exception &e) {
        messenger().ErrorBox(nullptr, QString::fromStdString(e.what()));
    }
    return false;
}

void EmployeeDocument::compile(const QString &text, const QString &name, Compiled &code)
{
    lang::TLexicalAnalyzer compiler;
    compiler.setMessagePrefix(name);
    code.count = compiler.CompileText(text);
    compiler.CopyProgram(code.program);
}

void EmployeeDocument::runCode(Compiled &code)
{
    if (code.count == 0)
        return;
    lang::Value result;
    analyzer_->RunProgram(code.count, code.program, vars_, result);
}

bool EmployeeDocument::buildDocument()
{
    engine_ = std::make_unique<ReportEngine>(dm_);
    RunContext &ctx = engine_->ctx;
    ctx.setDefinition(def_);
    ctx.vars = &vars_;
    ctx.PeriodFromKey = fromKey_;
    ctx.PeriodToKey = toKey_;
    texts_ = ReadDefinitionTexts(def_, MaskMode::Run, ConditionMode::Run, messenger());
    loadParameters();
    // The code before the loop is compiled only: a document runs its per-document code alone.
    if (!guarded([this] {
            compile(def_.BEFOR, kBeforeLoopText, before_);
            compile(def_.FORMULA, kInLoopText, perDocument_);
        }))
        return false;
    if (!askParameters())
        return false;
    engine_->StartRun();
    if (!guarded([this] { engine_->LoadColumnDefinitions(texts_, true); }))
        return false;
    engine_->DescribeColumns();

    ReportDocument doc(*engine_, *ws_);
    doc.masks = texts_.masks;
    if (!doc.CheckEmployeeDocumentTemplates())
        return false;
    analyzer_ = std::make_unique<lang::TLexicalAnalyzer>();
    ctx.analyzer = analyzer_.get();
    doc.StartRun();
    data::SetDateOt(dm_, toKey_);
    if (!guarded([&] { fillDocuments(doc); }))
        return false;
    return showResult();
}

// The parameters with the values saved for all employees, each as its variable.
void EmployeeDocument::loadParameters()
{
    const QString saved = LoadPS(dm_, documentKey());
    for (InfoParm &p : texts_.params) {
        const QString value = SavedParmValue(saved, p.Name);
        if (!value.isEmpty())
            p.Init = value;
        p.Type = LatinParamType(p.Type);
        InfoParm asVariable = p;
        if (p.Type == QLatin1String("D") && !common::IsDateText(p.Init.trimmed()))
            asVariable.Init.clear(); // reads as today
        if (p.Type == QLatin1String("D") && asVariable.Init.isEmpty())
            vars_.SetVar(p.Name, dateValue(common::TextToDate(QString())));
        else
            SetParamVariable(vars_, asVariable);
    }
}

bool EmployeeDocument::askParameters()
{
    if (texts_.params.empty())
        return true;
    if (!host_.AskParameters(texts_.params))
        return false;
    std::vector<SavedParm> values;
    for (const InfoParm &p : texts_.params) {
        SetParamVariable(vars_, p);
        values.push_back({p.Name, p.Init});
    }
    const WrittenText text = SavedParmsText(values);
    if (!text.ok())
        messenger().ErrorBox(nullptr, text.error);
    else
        SavePS(dm_, documentKey(), text.text);
    return true;
}

// One document, or one a month from the first month to the last with MONTH: "ДатНач" and
// "ДатКон" are then the first day of that month, and that month alone is the period.
void EmployeeDocument::fillDocuments(ReportDocument &doc)
{
    doc.copyHooks.fillHypertext = true;
    doc.copyHooks.afterLoad = [this] {
        runCode(perDocument_);
        host_.ProcessEvents();
    };
    bool progressShown = false;
    doc.copyHooks.entryStep = [this, &progressShown](int index, int count) {
        if (count <= kProgressEntries)
            return;
        progressShown = true;
        host_.Progress(count - 1, index);
        if (index % kEventStep == 0)
            host_.ProcessEvents();
    };
    doc.copyHooks.copyHeight = setup_.copyHeight;
    doc.copyHooks.pageHeight = setup_.pageHeight;
    auto fillOne = [&] {
        progressShown = false;
        doc.FillTemplateForEmployee();
        host_.ProcessEvents();
        if (progressShown)
            host_.Progress(1, 1);
    };

    const QString from = fromKey_.left(6), to = toKey_.left(6);
    if (from == to || !engine_->ctx.look.MONTH) {
        fillOne();
        return;
    }
    for (QString m = from; m <= to; m = common::AddMonthsToKey(m, 1)) {
        vars_.SetVar(QStringLiteral("ДатНач"), firstDayOf(m));
        vars_.SetVar(QStringLiteral("ДатКон"), firstDayOf(m));
        data::SetDate(dm_, m, m);
        fillOne();
    }
}

bool EmployeeDocument::showResult()
{
    const QString file = EmployeeDocumentFile(dm_.TempFileNumber);
    const QString path = common::PathUnder(dm_.BaseFolder(), file);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    if (!richtext::saveDocumentFile(ws_->main(), path, &error)) {
        messenger().ErrorBox(
            nullptr, QStringLiteral("Не удалось записать документ по сотруднику: ") + error);
        return false;
    }
    gui::DocumentWindowRequest request;
    // An order's document is about the order, not whoever the employee list stands on.
    const QString subject =
        dm_.DocumentSubject.isEmpty() ? data::pFio(dm_, 0) : dm_.DocumentSubject;
    request.caption = def_.NAMEOT + QStringLiteral(": ") + subject;
    // No write-back file: the next document of any employee writes this file again, so Save
    // asks for a name.
    request.loadFile = file;
    const richtext::PageSetup page = DefinitionPage(engine_->ctx.look);
    request.marginsMm = QMarginsF(page.leftMm, page.topMm, page.rightMm, page.bottomMm);
    request.pageSizeMm = QSizeF(page.widthMm, page.heightMm);
    request.landscape = def_.ORIENT == 1;
    request.readOnly = def_.EDITREP;
    return host_.ShowDocument(request);
}

} // namespace

QString EmployeeDocumentFile(int tempFileNumber)
{
    return QStringLiteral("txt\\Temp") + QString::number(tempFileNumber) + QStringLiteral(".rvf");
}

bool PrintEmployeeDocument(data::TDMform &dm, EmployeeDocumentHost &host,
                           const EmployeeDocumentSetup &setup, int recNo)
{
    EmployeeDocument document(dm, host, setup);
    return document.run(recNo);
}

} // namespace reports
