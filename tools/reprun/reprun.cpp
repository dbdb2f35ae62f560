// reprun --base DIR (--report NAME | --algorithm NAME | --number N --family o|r)
//        [--from YYYYMM] [--to YYYYMM] [--tn N] [--param NAME=VALUE ...] --out FILE
//
// Runs a report or algorithm of the base's MASSOT as the runner window runs it, without a
// window, and writes its result to FILE (.rvf, .rtf, .pdf or .txt by the extension). The main
// calculation of the base is compiled first, so a report without NORAS recalculates the marked
// employees as in the program. Parameters not given take their saved or initial values; the
// given ones are saved for the next run, as the parameter dialog saves them. --tn makes that
// employee current (the key "Табельный номер" of an algorithm for one employee). A refusal or
// an error prints the program's message and exits with status 1; questions are answered "Нет".
// A report whose result is a text file writes it where the definition proposes (FILE when it
// proposes none); one that fills a workbook leaves it in the base's doc folder; either is named
// on standard error, and FILE receives the document only when the run also shows one.
// A report whose result is a text file writes it where the definition proposes (FILE when it
// proposes none); one that fills a workbook leaves it in the base's doc folder; either is named
// on standard error, and FILE then receives the document only when the run also shows one.
#include "base_session.h"

#include "reports/definitions/definition_record.h"
#include "reports/definitions/report_kinds.h"
#include "reports/definitions/report_look.h"
#include "reports/output/report_document.h"
#include "reports/run/report_run.h"
#include "reports/run/run_host.h"

#include "common/paths.h"
#include "data/base_list.h"
#include "gui/services.h"
#include "lang/payroll/pay_main_calc.h"
#include "richtext/document_io.h"
#include "richtext/pagination.h"
#include "xbase/table.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <map>

namespace {

void usage()
{
    std::fputs("usage: reprun --base DIR (--report NAME | --algorithm NAME | --number N "
               "--family o|r) [--from YYYYMM] [--to YYYYMM] [--tn N] [--param NAME=VALUE ...] "
               "--out FILE\n",
               stderr);
}

void printLine(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

struct Options
{
    QString base, name, family, out, from, to, tn;
    qint64 number = 0;
    std::map<QString, QString> params;
};

bool parseArgs(int argc, char **argv, Options &o)
{
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        const bool hasValue = i + 1 < argc;
        const QString value = hasValue ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (!hasValue)
            return false;
        ++i;
        if (std::strcmp(a, "--base") == 0)
            o.base = value;
        else if (std::strcmp(a, "--report") == 0)
            o.name = value, o.family = QStringLiteral("OT");
        else if (std::strcmp(a, "--algorithm") == 0)
            o.name = value, o.family = QStringLiteral("RAS");
        else if (std::strcmp(a, "--number") == 0)
            o.number = value.toLongLong();
        else if (std::strcmp(a, "--family") == 0)
            o.family = value == "o"   ? QStringLiteral("OT")
                       : value == "r" ? QStringLiteral("RAS")
                                      : QStringLiteral("?");
        else if (std::strcmp(a, "--from") == 0)
            o.from = value;
        else if (std::strcmp(a, "--to") == 0)
            o.to = value;
        else if (std::strcmp(a, "--tn") == 0)
            o.tn = value;
        else if (std::strcmp(a, "--out") == 0)
            o.out = value;
        else if (std::strcmp(a, "--param") == 0 && value.contains(QLatin1Char('=')))
            o.params[value.section(QLatin1Char('='), 0, 0)] = value.section(QLatin1Char('='), 1);
        else
            return false;
    }
    const bool byName = !o.name.isEmpty() && o.number == 0;
    const bool byNumber =
        o.name.isEmpty() && o.number > 0 && o.family != "?" && !o.family.isEmpty();
    return !o.base.isEmpty() && !o.out.isEmpty() && (byName || byNumber);
}

// The record number of the definition: by name (groups and separators passed over) or by
// family and number; 0 when there is none.
int findDefinition(data::TDMform &dm, const Options &o)
{
    xbase::Table &t = *dm.TableOt.get();
    for (t.goTop(); !t.eof(); t.skip()) {
        const reports::ReportDefinition d = reports::ReadDefinition(t);
        if (d.ID != o.family || d.ID_OT == QStringLiteral("GRU"))
            continue;
        if (o.name.isEmpty() ? d.NO_OT == o.number : d.NAMEOT == o.name)
            return int(t.recno());
    }
    return 0;
}

// The run without a window: messages to standard error, the given parameters, the result
// remembered to be written.
class ToolHost : public reports::RunHost
{
public:
    ToolHost(common::Messenger &messenger, const std::map<QString, QString> &params,
             const QString &out)
        : messenger_(messenger), params_(params), out_(out)
    {
    }
    common::Messenger &messenger() override { return messenger_; }
    common::ProgressSink *progress() override { return nullptr; }
    bool AskParameters(std::vector<reports::InfoParm> &parameters, const QString &) override
    {
        for (reports::InfoParm &p : parameters)
            if (auto it = params_.find(p.Name); it != params_.end())
                p.Init = it->second;
        return true;
    }
    void RunStarted() override {}
    void RunEnded() override {}
    void ShowStatus(const QString &) override {}
    void ShowTimeEstimate(const QString &, const QString &) override {}
    void ProcessEvents() override {}
    QString ChooseTextFile(const QString &suggested) override
    {
        textFile = suggested.isEmpty() ? out_ : suggested;
        return textFile;
    }
    // The filled workbook stays where the run made it; no program is started.
    bool OpenFile(const QString &path) override
    {
        workbook = path;
        return true;
    }
    bool ShowDocument(const gui::DocumentWindowRequest &request) override
    {
        shown = request;
        return true;
    }
    QString OfferCopy(int, const QString &folder) override { return folder; }

    std::optional<gui::DocumentWindowRequest> shown;
    QString textFile, workbook; // what the run wrote besides its document

private:
    common::Messenger &messenger_;
    const std::map<QString, QString> &params_;
    QString out_;
};

bool writeResult(const QString &base, const gui::DocumentWindowRequest &shown, const QString &out)
{
    richtext::Document doc;
    QString error;
    if (!richtext::loadDocumentFile(common::PathUnder(base, shown.loadFile), doc, &error)) {
        printLine(error);
        return false;
    }
    bool ok = false;
    if (QFileInfo(out).suffix().toLower() == QLatin1String("pdf")) {
        richtext::PageSetup page = doc.pageSetup();
        if (shown.marginsMm) {
            page.leftMm = shown.marginsMm->left();
            page.topMm = shown.marginsMm->top();
            page.rightMm = shown.marginsMm->right();
            page.bottomMm = shown.marginsMm->bottom();
        }
        if (!shown.pageSizeMm.isEmpty()) {
            page.widthMm = shown.pageSizeMm.width();
            page.heightMm = shown.pageSizeMm.height();
        }
        page.landscape = shown.landscape;
        ok = richtext::exportPdf(doc, out, {}, &error, page);
    } else {
        ok = richtext::saveDocumentFile(doc, out, &error);
    }
    if (!ok)
        printLine(error);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Options opt;
    if (!parseArgs(argc, argv, opt)) {
        usage();
        return 1;
    }
    // The output path as given, before the base becomes the current folder.
    opt.out = QFileInfo(opt.out).absoluteFilePath();
    BaseSession session;
    QString error;
    if (!session.open(opt.base, opt.tn, error)) {
        printLine(error);
        return 1;
    }
    data::TDMform &dm = session.dm();
    // As the program's start makes them: the run's work tables and results live there.
    if (!data::CreateWorkFolders(dm.BaseFolder(), session.messenger()))
        return 1;
    const int recNo = findDefinition(dm, opt);
    if (recNo == 0) {
        printLine(QStringLiteral("Не нахожу ") +
                  (opt.family == "RAS" ? QStringLiteral("алгоритм ") : QStringLiteral("отчет ")) +
                  (opt.name.isEmpty() ? QString::number(opt.number) : "\"" + opt.name + "\""));
        return 1;
    }
    lang::MainCalculation calc(dm);
    if (calc.FindSystemAlgorithm(reports::kMainCalculationId) && !calc.CompileMainCalc())
        printLine(calc.StartupError());

    ToolHost host(session.messenger(), opt.params, opt.out);
    reports::ReportRun run(dm, host, &calc);
    reports::RunChoices choices;
    choices.DefRecNo = recNo;
    choices.PeriodFromKey = opt.from;
    choices.PeriodToKey = opt.to.isEmpty() ? opt.from : opt.to;
    choices.SortEnabled = true;
    choices.SortIndex = -1;
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    if (run.Run(choices) != reports::RunOutcome::Done)
        return 1;
    // A text file that could not be written was told and is not this run's.
    const QFileInfo text(host.textFile);
    const bool textWritten =
        !host.textFile.isEmpty() && text.exists() && text.lastModified() >= started;
    if (textWritten)
        printLine(QStringLiteral("Текстовый файл записан: ") + text.absoluteFilePath());
    if (!host.workbook.isEmpty())
        printLine(QStringLiteral("Книга EXCEL записана: ") + host.workbook);
    if (host.shown)
        return writeResult(dm.BaseFolder(), *host.shown, opt.out) ? 0 : 1;
    return textWritten || !host.workbook.isEmpty() ? 0 : 1;
}
