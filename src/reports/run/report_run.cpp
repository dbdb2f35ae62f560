// The start of a run and its end: the definition read, the options written back, the checks
// and refusals, the run's own workspace and poll hook, the walk inside its error guard, and
// whatever way the run ends, the employee table, the gauge and the window put back.
#include "reports/run/run_state.h"

#include "reports/copying/file_copy.h"
#include "reports/definitions/report_kinds.h"
#include "reports/definitions/report_look.h"
#include "reports/engine/read_ahead.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "common/progress_sink.h"
#include "data/base_files/step_hook.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "data/record_services.h"
#include "data/run_lock.h"
#include "lang/lang_error.h"
#include "lang/payroll/pay_main_calc.h"
#include "lang/payroll/pay_repeated_numbers.h"
#include "lang/payroll/pay_run_state.h"
#include "lang/payroll/report_tables.h"
#include "lang/run_state.h"
#include "xbase/error.h"
#include "xbase/table.h"

namespace reports {

namespace {

constexpr int kMainCalcNp = 99999;
constexpr int kAlgorithmNp = 99998;

QString fieldText(xbase::Table &t, const char *field)
{
    const int i = t.fieldIndex(field);
    return i < 0 || t.eof() ? QString() : QString::fromStdString(t.text(i)).trimmed();
}

} // namespace

ReportRun::ReportRun(data::TDMform &dm, RunHost &host, lang::MainCalculation *mainCalculation)
    : s_(std::make_unique<State>(dm, host, mainCalculation))
{
}

ReportRun::~ReportRun() = default;

RunOutcome ReportRun::Run(const RunChoices &choices)
{
    return s_->run(choices);
}

void ReportRun::RequestStop()
{
    if (s_->active)
        s_->stopRequested = true;
}

bool ReportRun::Active() const
{
    return s_->active;
}

int ReportRun::FilesMade() const
{
    return s_->filesMade;
}

QString ReportRun::ResultFile() const
{
    return s_->resultFile;
}

QString RunFileKey(bool algorithm, qint64 number, int tempFileNumber)
{
    return QString(algorithm ? QLatin1Char('r') : QLatin1Char('o')) + QString::number(number) +
           QLatin1Char('_') + QString::number(tempFileNumber);
}

// ---- the start

RunOutcome ReportRun::State::run(const RunChoices &c)
{
    data::RunLock lock(QStringLiteral("отчет"));
    if (!lock.owned()) {
        messenger().WarningBox(nullptr, data::RunLock::BusyMessage());
        return RunOutcome::Refused;
    }
    choices = c;
    stopRequested = stopConfirmed = stopped = started = false;
    filesMade = 0;
    active = true;
    struct Inactive
    {
        State &s;
        ~Inactive() { s.releaseRun(); }
    } inactive{*this};

    if (!loadDefinition())
        return RunOutcome::Refused;
    writeBackOptions();
    data::PassStep(QStringLiteral("run: options written back"));
    const uint32_t srRecord = dm.TableSR.isOpen() ? dm.TableSR->recno() : 0;
    // The run's own report buffers are the programs' tables for the span of the run.
    workspace = std::make_unique<ReportWorkspace>(messenger(), EmployeeBlobs(dm));
    lang::ReportTablesScope tablesScope(&workspace->scriptTables());
    lang::PollHookScope poll([this] {
        host.ProcessEvents();
        if (!stopConfirmed && stopRequested && monthRun)
            monthRun->LetGo(); // other stations must not wait for the answer
        if (!stopConfirmed && stopRequested && confirmStop()) {
            stopConfirmed = true;
            lang::requestCancel();
        }
    });
    RunOutcome outcome = prepareAndWalk();
    finish(srRecord);
    data::PassStep(QStringLiteral("run: walked"));
    if (outcome == RunOutcome::Done)
        outcome = output();
    else if (outcome == RunOutcome::Stopped)
        messenger().InfoBox(nullptr, QStringLiteral("Выполнение отчета прервано"));
    if (started)
        offerCopy();
    return outcome;
}

bool ReportRun::State::loadDefinition()
{
    dm.RowColor = 0;
    // The extra title line is set by this run's programs (TITLEINFO), never left by another's.
    dm.ReportSubtitle.clear();
    lang::PayRunState &pay = lang::payRunState();
    pay.Matrix.Clear();
    pay.ExcelCells.clear();
    dm.ClearOpenedTables();

    int recNo = choices.DefRecNo;
    if (recNo < 1 && (recNo = FindStandardStatement(dm)) == 0)
        return false;
    std::optional<ReportDefinition> loaded = LoadDefinition(dm, recNo);
    if (!loaded)
        return false;
    def = *loaded;
    algorithm = IsAlgorithm(def);
    kind = KindOf(def.ID_OT);
    caption = def.NAMEOT;
    fileKey = RunFileKey(algorithm, def.NO_OT, dm.TempFileNumber);
    resultFile = QStringLiteral("txt\\ot") + fileKey + QStringLiteral(".rvf");
    statusPrefix = algorithm ? QStringLiteral("Выполняется расчет...")
                             : QStringLiteral("Выполняется отчет...");
    dm.CalcNp = HasSystemId(def, kMainCalculationId) ? kMainCalcNp : kAlgorithmNp;
    if (!chooseDrivingTable())
        return false;
    chooseKeys();

    periodFrom =
        choices.PeriodFromKey.isEmpty() ? common::CurrentPayMonth() : choices.PeriodFromKey;
    periodTo = choices.PeriodToKey.isEmpty() ? periodFrom : choices.PeriodToKey;
    data::SetDateOt(dm, periodTo.left(6));
    if (algorithm) {
        dm.FixedDocCount = dm.NewDocCount = 0;
        dm.DocSumTotal = 0;
        dm.CalcStamp = QDateTime::currentDateTime();
        periodFrom = periodTo = common::CurrentPayMonth();
    }
    if (!common::CheckPeriodOrder(messenger(), periodFrom.left(6), periodTo.left(6), nullptr))
        return false;
    periodCaption = choices.DayMode ? choices.DayCaption
                                    : common::PeriodShortText(periodFrom.left(6), periodTo.left(6));
    return true;
}

bool ReportRun::State::chooseDrivingTable()
{
    driving = &dm.TableSR;
    if (kind != ReportKind::SPI)
        return true;
    const QString file = def.FILE.trimmed().toUpper();
    if (file == QStringLiteral("MANTABLE"))
        driving = &dm.TableManTable;
    else if (file == QStringLiteral("SPRVOP"))
        driving = &dm.TableVOP;
    else {
        messenger().ErrorBox(nullptr, QStringLiteral("Ошибка!!! Отчет не выполняется: таблица \"") +
                                          def.FILE.trimmed() +
                                          QStringLiteral("\" не может быть таблицей отчета"));
        return false;
    }
    return true;
}

// The run key: the window's choice, or the definition's first offered key with its own list.
void ReportRun::State::chooseKeys()
{
    QStringList offered = choices.OfferedKeys;
    keyIndex = choices.KeyIndex;
    if (offered.isEmpty()) {
        offered = KeyChoices(def);
        keyIndex = 0;
    }
    keyIndex = std::clamp(keyIndex, 0, int(offered.size()) - 1);
    const QString key = offered.value(keyIndex);
    if (choices.OfferedKeys.isEmpty()) {
        keys = FillKeyList(dm, key);
    } else {
        keys = KeyList{KeyModeOf(key), {}};
        for (qint64 v : choices.CheckedKeyValues)
            keys.items.push_back({QString(), v, true});
    }
    oneEmployee = RunsForOneEmployee(algorithm, offered);
}

// The window's options go back into the definition in one edit.
void ReportRun::State::writeBackOptions()
{
    ReportDefinition changed = def;
    changed.ITOG_ONLY = choices.TotalsOnly;
    if (choices.SortEnabled && choices.SortIndex >= 0)
        changed.SORT = choices.SortIndex;
    if (choices.DescentEnabled)
        changed.DESCENT = choices.Descending;
    changed.LOOKTXT = choices.ShowText;
    if (choices.DosEnabled)
        changed.DOSCODIR = choices.DosCodePage;
    changed.DAT1 = common::KeyToDate(periodFrom, QStringLiteral("min"));
    changed.DAT2 = common::KeyToDate(periodTo, QStringLiteral("min"));
    if (changed != def && WriteDefinition(dm, changed, def))
        def = changed;
}

// Steps 7 to 24 of a start: everything up to the end of the walk. The outcome of the walk;
// Refused when a check stopped the start before anything ran.
RunOutcome ReportRun::State::prepareAndWalk()
{
    engine = std::make_unique<ReportEngine>(dm);
    RunContext &ctx = engine->ctx;
    ctx.setDefinition(def);
    ctx.RunFileKey = fileKey;
    ctx.PeriodFromKey = periodFrom;
    ctx.PeriodToKey = periodTo;
    ctx.TotalsOnly = choices.TotalsOnly;
    ctx.Descending = choices.DescentEnabled && choices.Descending;
    ctx.SortIndex = 0;
    if ((kind == ReportKind::SR || kind == ReportKind::DOC) && choices.SortEnabled)
        ctx.SortIndex = choices.SortIndex;
    ctx.DrivingTable = driving;

    // The main calculation keys an employee's pay rows by his personnel number: over a number
    // two live employees share it would delete and mix their rows, so it calculates nobody.
    const bool calculatesFirst = !algorithm && !def.NORAS && mainCalc && mainCalc->HasProgram();
    if (calculatesFirst || dm.CalcNp == kMainCalcNp) {
        const std::vector<lang::RepeatedNumber> repeated = lang::RepeatedPersonnelNumbers(dm);
        if (!repeated.empty()) {
            messenger().ErrorBox(nullptr, lang::MainCalculationRefusal(repeated));
            return RunOutcome::Refused;
        }
    }
    if (!algorithm && !def.NORAS && mainCalc) {
        startHost();
        const RunOutcome o = guarded([this] { RunMainCalculation(); });
        if (o != RunOutcome::Done)
            return o;
    }
    data::SetDate(dm, periodFrom.left(6), periodTo.left(6));
    vars = std::make_unique<lang::TVars>();
    ctx.vars = vars.get();
    lang::CurrentVarsScope current(vars.get());
    addStandardVariables();
    texts = ReadDefinitionTexts(def, MaskMode::Run, ConditionMode::Run, messenger());
    if (!compiled([this] {
            LoadParameters();
            CompileReportCode();
        }))
        return RunOutcome::Refused;
    if (!AskParameters())
        return RunOutcome::Refused;
    engine->StartRun();
    if (!compiled([this] { engine->LoadColumnDefinitions(texts, true); }))
        return RunOutcome::Refused;
    if (ctx.SortIndex < 0) // the order the definition was last run in
        ctx.SortIndex = std::max(engine->sortList.selected, 0);
    if (!prepareOutput())
        return RunOutcome::Refused;
    if (!openDrivingTable())
        return RunOutcome::Refused;
    startHost();
    // The run proper starts here, after the main calculation: its time heads the sheets
    // ("Выдавать дату/время") and the elapsed time counts from it.
    startTime = QDateTime::currentDateTime();
    clock.start();
    doc->heading.started = startTime;
    if (!engine->CreateWorkTable())
        return RunOutcome::Failed;
    analyzer = std::make_unique<lang::TLexicalAnalyzer>();
    ctx.analyzer = analyzer.get();
    hasFolders = (*driving)->fieldIndex("IS_FOLDER") >= 0;
    return guarded([this] {
        // The buffers are made ready before the code before the loop runs: a table it makes
        // (CREATETABLE) stands in them until a template entry places it.
        if (doc)
            doc->StartRun();
        runCode(before);
        walkByKind();
    });
}

// Compiles; a compile error is shown and ends the start. True when all compiled.
template <class F> bool ReportRun::State::compiled(F &&f)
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

// Runs the steps of the run inside its error guard: a run-time error ends the run with its
// message and the employee's number; a stop confirmed from inside a program ends it as a stop.
template <class F> RunOutcome ReportRun::State::guarded(F &&f)
{
    QString error;
    try {
        f();
        return stopped ? RunOutcome::Stopped : RunOutcome::Done;
    } catch (const lang::Error &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromStdString(e.what());
    }
    if (stopConfirmed)
        return RunOutcome::Stopped;
    messenger().ErrorBox(nullptr, QStringLiteral("Ошибка этапа выполнения отчета\r") + error +
                                      QStringLiteral("\rТабельный = ") + employeeNumber());
    return RunOutcome::Failed;
}

// Templates, the group description and the refusals of a definition without output columns.
bool ReportRun::State::prepareOutput()
{
    doc = std::make_unique<ReportDocument>(*engine, *workspace);
    doc->heading.caption = caption;
    doc->heading.organisation =
        dm.TableSet.isOpen() ? fieldText(*dm.TableSet.get(), "NAME_OR") : QString();
    doc->heading.period = periodCaption;
    doc->masks = texts.masks;
    if (!algorithm && !doc->LoadTemplateMasks())
        return false;
    engine->DescribeColumns();
    // An algorithm without columns (the main calculation) shows its statistics instead.
    if (!algorithm && engine->columns.ColumnCount() == 0) {
        messenger().ErrorBox(nullptr, QStringLiteral("Нет ни одного поля для вывода !!!"));
        return false;
    }
    if (kind == ReportKind::SUM && engine->layout.GroupKeyCount == 0) {
        messenger().ErrorBox(nullptr, QStringLiteral("Нет ни одного поля для суммирования !!!"));
        return false;
    }
    return true;
}

bool ReportRun::State::openDrivingTable()
{
    if (kind != ReportKind::SR && kind != ReportKind::DOC && kind != ReportKind::SUM)
        return true;
    const bool byName = engine->ctx.SortIndex == 1;
    if (!dm.SetOrder(dm.TableSR, byName ? QStringLiteral("SR_2") : QStringLiteral("SR_1")))
        return false;
    xbase::Table &sr = *dm.TableSR.get();
    sr.goTop();
    if (sr.eof()) {
        messenger().InfoBox(nullptr, QStringLiteral("Список сотрудников пуст"));
        return false;
    }
    return true;
}

void ReportRun::State::startHost()
{
    if (started)
        return;
    started = true;
    clock.start();
    host.RunStarted();
    if (common::ProgressSink *p = host.progress())
        p->begin({caption, caption, statusPrefix, {}});
}

void ReportRun::State::walkByKind()
{
    switch (kind) {
    case ReportKind::SR:
    case ReportKind::SUM:
    case ReportKind::SPI:
        if (!RunEmployeeList())
            stopped = true;
        break;
    case ReportKind::DOC:
        if (!RunDocumentReport())
            stopped = true;
        break;
    case ReportKind::SRS:
        if (!RunCalcList(*engine, *this, *doc))
            stopped = true;
        break;
    default:
        break; // "RAS" and the rest: the code before the loop only
    }
}

bool ReportRun::State::confirmStop()
{
    stopRequested = false;
    return messenger().ConfirmBox(nullptr,
                                  QStringLiteral("Хотите прервать\rвыполнение отчета \r\"") +
                                      caption + QStringLiteral("\" ?"));
}

QString ReportRun::State::employeeNumber() const
{
    if (!dm.TableSR.isOpen())
        return QString();
    try {
        return fieldText(*dm.TableSR.get(), "TN");
    } catch (const std::exception &) {
        return QString();
    }
}

// ---- the end

// Whatever way the walk ended: the analyzer freed, SPRRAB back on its row without a scope,
// read-ahead off, the gauge ended, the window restored, the work tables closed.
void ReportRun::State::finish(uint32_t srRecord)
{
    analyzer.reset();
    if (engine) {
        engine->ctx.analyzer = nullptr;
        engine->CloseWorkTables();
    }
    dm.PayRecordTable = nullptr;
    if (dm.TableSR.isOpen()) {
        try {
            xbase::Table &sr = *dm.TableSR.get();
            sr.setReadAhead(false);
            sr.clearScope();
            if (srRecord > 0)
                sr.goTo(srRecord);
        } catch (const std::exception &) {
            // The table's own error was shown by whoever met it first.
        }
    }
    if (driving && driving != &dm.TableSR && driving->isOpen())
        (*driving)->setReadAhead(false);
    if (started) {
        if (common::ProgressSink *p = host.progress())
            p->end();
        host.RunEnded();
    }
}

// The output of a walk that went through.
RunOutcome ReportRun::State::output()
{
    if (kind == ReportKind::RAS) {
        messenger().InfoBox(nullptr, QStringLiteral("Для вида отчета \"Расчетная ведомость\" "
                                                    "вывод не предусмотрен"));
        return RunOutcome::Done;
    }
    return ShowReportResult();
}

// Files the programs made: the copy-to-diskette window is offered.
void ReportRun::State::offerCopy()
{
    filesMade = FilesMadeCount(dm);
    if (filesMade == 0)
        return;
    for (int n = 1; n <= 5; ++n)
        if (data::TableObject *w = dm.RetTableW(n); w && w->isOpen())
            dm.CloseTable(*w);
    StoreCopyFolder(dm, def, host.OfferCopy(filesMade, def.PATH_COPY));
}

void ReportRun::State::releaseRun()
{
    // Pay rows written after the run (a button's program) are no run's rows.
    dm.CalcNp = 0;
    // A stop confirmed inside a program is spent.
    lang::cancelFlag().store(false);
    active = false;
    stopRequested = false;
    doc.reset();
    engine.reset();
    vars.reset();
    before = {};
    loop = {};
    workspace.reset();
}

} // namespace reports
