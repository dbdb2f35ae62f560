// A month closing on one workstation and a headless report run (reprun) on another, started at
// offsets from -150 to +150 ms: every run ends as if one had run after the other, or with one
// side refused with the base lock's message. Never a base of neither order.
#include "../../data/data_fixture.h"
#include "closing_fixture.h"

#include "data/base_files/base_lock.h"

#include <QElapsedTimer>
#include <QProcess>

#include <sstream>
#include <thread>

namespace closingtest {
namespace {

const QString kClosingTool = QStringLiteral(MARDIAN_BINARY_DIR "/bin/payroll_closing_tool");
const QString kReprun = QStringLiteral(MARDIAN_BINARY_DIR "/bin/reprun");

// The tables both sides write, with the moment a row was written blanked: the report's run
// stamps its rows with the time of day.
std::map<std::string, std::string> state(const fs::path &base)
{
    std::map<std::string, std::string> out;
    for (const char *table : {"ZARVX", "ZARARC", "ARCHIV", "SPRRAB", "ZSETUP", "PARM"}) {
        const std::string dump = dumpTable(
            QString::fromStdString(xbase::Environment::tablePath((base / "DBF" / table).string())));
        std::istringstream in(dump);
        std::string line, header, kept;
        std::getline(in, header);
        // A row of the dump starts with its record number and deleted mark, then the fields.
        std::vector<std::string> columns{"#", "*"};
        std::stringstream hs(header);
        for (std::string c; std::getline(hs, c, '\t');)
            columns.push_back(c);
        kept = header + "\n";
        while (std::getline(in, line)) {
            std::vector<std::string> cells;
            std::stringstream ls(line);
            for (std::string c; std::getline(ls, c, '\t');)
                cells.push_back(c);
            for (size_t i = 0; i < cells.size() && i < columns.size(); ++i)
                kept += (columns[i] == "DATTIME" ? std::string() : cells[i]) + "\t";
            kept += "\n";
        }
        out[table] = kept;
    }
    return out;
}

struct Side
{
    QProcess process;
    QString output;
    int status = -1;

    void start(const QString &program, const QStringList &args)
    {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, args);
    }
    void finish()
    {
        EXPECT_TRUE(process.waitForFinished(300000));
        output = QString::fromUtf8(process.readAll());
        status = process.exitCode();
    }
};

struct Ending
{
    bool closed = false, closingRefused = false;
    bool reported = false, reportRefused = false;
    std::map<std::string, std::string> after;
    QString closingOutput, reportOutput;
};

// Starts the closing and the report `offsetMs` apart (the report first when negative).
Ending both(const fs::path &base, const fs::path &out, int offsetMs, bool closing, bool report)
{
    Side c, r;
    const QStringList closingArgs{QStringLiteral("close"), QString::fromStdString(base.string())};
    const QStringList reportArgs{QStringLiteral("--base"),   QString::fromStdString(base.string()),
                                 QStringLiteral("--report"), QStringLiteral("Расчетная ведомость"),
                                 QStringLiteral("--out"),    QString::fromStdString(out.string())};
    const auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    if (offsetMs < 0 && report) {
        r.start(kReprun, reportArgs);
        pause(-offsetMs);
    }
    if (closing)
        c.start(kClosingTool, closingArgs);
    if (offsetMs >= 0 && report) {
        pause(offsetMs);
        r.start(kReprun, reportArgs);
    }
    Ending run;
    if (closing) {
        c.finish();
        run.closingOutput = c.output;
        run.closed = c.output.split(QLatin1Char('\n')).contains(QStringLiteral("closed"));
        run.closingRefused = c.output.contains(QStringLiteral("монопольном режиме"));
    }
    if (report) {
        r.finish();
        run.reportOutput = r.output;
        run.reported = r.status == 0;
        run.reportRefused = r.status != 0 && r.output.contains(data::BaseBusyText());
    }
    run.after = state(base);
    return run;
}

const int kRuns = qEnvironmentVariableIntValue("CLOSING_REPORT_RUNS") > 1
                      ? qEnvironmentVariableIntValue("CLOSING_REPORT_RUNS")
                      : 40;

TEST(ClosingWithReport, EveryRunEndsInASerialOrderOrWithOneSideRefused)
{
    datatest::TempFolder outFolder;
    const fs::path out = outFolder.path() / "report.rtf";
    // The outcomes of the two sides alone and one after the other.
    const auto reference = [&](bool closingFirst, bool closing, bool report) {
        BaseFolder b;
        if (closingFirst) {
            EXPECT_TRUE(both(b.path(), out, 0, closing, false).closed || !closing);
            return both(b.path(), out, 0, false, report).after;
        }
        EXPECT_TRUE(both(b.path(), out, 0, false, report).reported || !report);
        return both(b.path(), out, 0, closing, false).after;
    };
    const auto closingOnly = reference(true, true, false);
    const auto reportOnly = reference(false, false, true);
    const auto closingThenReport = reference(true, true, true);
    const auto reportThenClosing = reference(false, true, true);

    int refusals = 0;
    for (int i = 0; i < kRuns; ++i) {
        const int offset = -150 + i * 300 / (kRuns - 1);
        SCOPED_TRACE("offset " + std::to_string(offset) + " ms");
        BaseFolder b;
        const Ending run = both(b.path(), out, offset, true, true);
        const std::string said =
            (run.closingOutput + "\n--- reprun:\n" + run.reportOutput).toStdString();
        if (run.closed && run.reported) {
            std::string first, second;
            EXPECT_TRUE(sameDumps(run.after, closingThenReport, &first) ||
                        sameDumps(run.after, reportThenClosing, &second))
                << said << "\nnot as closing, report: " << first
                << "\nnot as report, closing: " << second;
        } else if (run.closed && run.reportRefused) {
            EXPECT_TRUE(run.after == closingOnly) << said;
            ++refusals;
        } else if (run.closingRefused && run.reported) {
            EXPECT_TRUE(run.after == reportOnly) << said;
            ++refusals;
        } else {
            ADD_FAILURE() << "neither both done nor one refused with the lock's message: " << said;
        }
    }
    RecordProperty("refusals", refusals);
}

} // namespace
} // namespace closingtest
