// The demonstration base end to end: every employee calculated by the base's own main
// calculation, then December 2025 closed by the base's own closing algorithm.
#include "../../data/base_files_fixture.h"
#include "../../lang/payroll/demo_expected.h"
#include "closing_fixture.h"

#include "data/lookups.h"
#include "lang/payroll/pay_main_calc.h"
#include "payroll/entries/pay_entries.h"
#include "payroll/paymonth/pay_month.h"
#include "platform/zip_archive.h"

#include <set>

namespace closingtest {
namespace {

const fs::path &demoBase()
{
    static const testbase::GeneratedBase base("payroll_demo_", basefiles::writeDemoBase);
    return base.path();
}

// The base's main calculation for every employee, as the "Расчет" menu runs it.
void calculateEveryone(data::TDMform &dm)
{
    lang::MainCalculation calc(dm);
    ASSERT_TRUE(calc.FindSystemAlgorithm(QStringLiteral("ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ")));
    ASSERT_TRUE(calc.CompileMainCalc()) << calc.StartupError().toStdString();
    xbase::Table &sr = *dm.TableSR.get();
    dm.SetOrder(dm.TableSR, QStringLiteral("SR_1"));
    for (sr.goTop(); !sr.eof(); sr.skip()) {
        if (sr.number(sr.fieldIndex("IS_FOLDER")) != 0)
            continue;
        sr.edit();
        sr.setLogical(sr.fieldIndex("NO_RAS"), false);
        sr.post();
        ASSERT_NE(calc.RunMainCalc(), lang::MainCalculation::RunResult::Failed);
    }
}

// Appends rows to a table of a base no workstation has open, its index kept current.
void appendRows(const fs::path &base, const std::string &relative, const std::vector<Row> &rows)
{
    xbase::Environment env;
    xbase::OpenOptions o;
    o.path = xbase::Environment::tablePath((base / relative).string());
    auto t = env.open(o);
    for (const Row &row : rows) {
        t->append();
        for (const auto &[field, value] : row)
            t->setText(t->fieldIndex(field), value);
        t->post();
    }
}

// Pre-check and the three stages of the base's pay month on the open workstation; its control
// totals.
payroll::ClosingTotals closePayMonth(ClosingSession &s)
{
    auto c = s.closing();
    EXPECT_TRUE(c->PrepareEndOfMonth() && c->CheckControlTotals()) << s.lastMessage();
    c->Continue();
    EXPECT_EQ(c->stage(), payroll::MonthClosing::Stage::Closed) << s.lastMessage();
    return c->Totals();
}

// A pay row as both ZARVX and ZARARC have it.
std::string payRowKey(const TableRow &r)
{
    std::string key;
    for (const char *f : {"TN", "NP", "VOP", "NC", "FIO", "ZT", "DEN", "CHAS", "SM", "IDDOC",
                          "NUMDOC", "DATDOC", "DATTIME", "AUTHOR"})
        key += r.at(f) + "|";
    return key;
}

TEST(DemoClosing, DecemberClosesIntoJanuary)
{
    ClosingSession s(demoBase());
    calculateEveryone(s.dm());
    s.dm().CloseAllFiles();
    const auto before = dumpBase(s.path());
    const auto december = rowsOf(s.path(), "DBF/ZARVX");
    const auto employees = rowsWhere(rowsOf(s.path(), "DBF/SPRRAB"), {{"IS_FOLDER", "0"}});
    s.station.close();
    ASSERT_TRUE(s.station.open());

    ASSERT_TRUE(s.closeMonth()) << s.lastMessage();
    EXPECT_TRUE(s.errors().empty()) << s.lastMessage();
    s.station.close();

    // The archive of the month verifies and holds the base as it was.
    platform::ZipReader zip;
    ASSERT_TRUE(zip.open(QString::fromStdString(s.file("ARC/202512.zip").string())));
    datatest::TempFolder unpacked;
    ASSERT_TRUE(zip.extractAll(unpacked.qpath(), platform::ZipLayout::StoredFolders));
    EXPECT_TRUE(sameDumps(dumpBase(unpacked.path()), before));

    EXPECT_EQ(rowsOf(s.path(), "DBF/ZSETUP").at(0).at("DT_C"), "202601");

    // ZARARC's December rows are December's ZARVX rows, department and name included.
    std::multiset<std::string> zarvx, zararc;
    for (const TableRow &r : december)
        zarvx.insert(payRowKey(r));
    for (const TableRow &r : rowsWhere(rowsOf(s.path(), "DBF/ZARARC"), {{"MES", "202512"}}))
        zararc.insert(payRowKey(r));
    EXPECT_EQ(zararc, zarvx);
    for (const TableRow &r : december)
        EXPECT_FALSE(r.at("FIO").empty() || r.at("NC").empty());

    // One ARCHIV row of December per employee.
    const auto archiv = rowsWhere(rowsOf(s.path(), "DBF/ARCHIV"), {{"MES", "202512"}});
    EXPECT_EQ(archiv.size(), employees.size());
    for (const TableRow &e : employees)
        EXPECT_EQ(rowsWhere(archiv, {{"TN", e.at("TN")}}).size(), 1u) << e.at("TN");

    // The balance carried into January is what each was to be paid.
    const auto january = rowsOf(s.path(), "DBF/ZARVX");
    for (const auto &[tn, expected] : demoexpected::expectedRows()) {
        const auto debt = rowsWhere(january, {{"TN", std::to_string(tn)}, {"VOP", "299"}});
        ASSERT_EQ(debt.size(), 1u) << tn;
        EXPECT_NEAR(std::stod(debt[0].at("SM")), expected.toPay, 0.005) << tn;
        EXPECT_EQ(debt[0].at("NP"), "0");
    }

    // January's timesheet: calendar 1's norm of 15 days and 120 hours; 1022, dismissed on
    // 19 December, gets none and is no longer calculated.
    for (const TableRow &e : rowsWhere(rowsOf(s.path(), "DBF/SPRRAB"), {{"IS_FOLDER", "0"}})) {
        SCOPED_TRACE(e.at("TN"));
        const bool dismissed = e.at("TN") == "1022";
        ASSERT_TRUE(e.at("NKAL") == "1" || e.at("NKAL").empty());
        EXPECT_EQ(e.at("DEN"), dismissed ? "0" : "15");
        EXPECT_EQ(e.at("CHAS"), dismissed ? "0.00" : "120.00");
        EXPECT_EQ(e.at("YES_RAS"), dismissed ? "F" : "T");
        EXPECT_EQ(e.at("NO_RAS"), "F");
    }

    // January's parameters are December's.
    const auto parm = rowsOf(s.path(), "DBF/PARM");
    auto dec = rowsWhere(parm, {{"DTTAR", "01.12.2025"}});
    auto jan = rowsWhere(parm, {{"DTTAR", "01.01.2026"}});
    ASSERT_EQ(dec.size(), 1u);
    ASSERT_EQ(jan.size(), 1u);
    dec[0].erase("DTTAR");
    jan[0].erase("DTTAR");
    EXPECT_EQ(dec[0], jan[0]);
}

// 1022, dismissed on 19 December, with a hand accrual of 10 000.00 (type 100) in December: the
// base calculated and December closed, so that January holds his balance 23 598.00 (299) and
// the demonstration's bank line 14 898.00 (320), and he is no longer calculated.
const fs::path &januaryBase()
{
    static const testbase::GeneratedBase base("payroll_demo_january_", [](const fs::path &out) {
        fs::copy(demoBase(), out, fs::copy_options::recursive);
        appendRows(out, "DBF/ZARVX",
                   {{{"TN", "1022"}, {"NP", "0"}, {"VOP", "100"}, {"SM", "10000"}}});
        common::RecordingMessenger messenger;
        Station station(QString::fromStdString(out.string()), messenger);
        ASSERT_TRUE(station.open());
        calculateEveryone(station.dm());
        payroll::MonthClosing closing(station.dm(), messenger);
        ASSERT_TRUE(closing.PrepareEndOfMonth() && closing.CheckControlTotals());
        closing.Continue();
        ASSERT_EQ(closing.stage(), payroll::MonthClosing::Stage::Closed);
    });
    return base.path();
}

// The pay month goes on without the employee it no longer calculates: what the month still owes
// him, or he owes, is carried into the next month as a calculated employee's balance is, the
// control totals count it, and the roll-back takes it back.
TEST(DemoClosing, ABalanceIsCarriedForAnEmployeeNoLongerCalculated)
{
    using Totals = payroll::PayTotals;
    const Row line = {{"TN", "1022"}, {"NP", "3"}, {"VOP", "320"}, {"IDDOC", "Банк"}};
    auto with = [](Row r, std::initializer_list<std::pair<std::string, std::string>> more) {
        r.insert(r.end(), more);
        return r;
    };
    struct Case
    {
        const char *what;
        std::vector<Row> january;           // his rows added to January
        std::vector<Row> february;          // his statement lines of February
        std::multiset<std::string> carried; // "VOP SM" of his rows in February
        Totals panel;                       // his February totals, in kopecks
    };
    const Case cases[] = {
        {"alone", {}, {}, {"299 8700.00"}, Totals{870000, 0, 0, 870000, 0}},
        {"paid in February",
         {},
         {with(line, {{"MES", "202602"}, {"SM", "8700"}})},
         {"299 8700.00", "320 8700.00"},
         Totals{870000, 0, 870000, 0, 0}},
        {"paid in January", {with(line, {{"SM", "8700"}})}, {}, {}, Totals{}},
        {"overpaid in January",
         {with(line, {{"SM", "10000"}})},
         {},
         {"325 1300.00"},
         Totals{-130000, 0, 130000, 0, 130000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ClosingSession s(januaryBase());
        const auto january = rowsWhere(rowsOf(s.path(), "DBF/ZARVX"), {{"TN", "1022"}});
        ASSERT_EQ(january.size(), 2u);
        EXPECT_EQ(rowsWhere(january, {{"VOP", "299"}, {"SM", "23598.00"}}).size(), 1u);
        EXPECT_EQ(rowsWhere(january, {{"VOP", "320"}, {"SM", "14898.00"}}).size(), 1u);
        s.station.close();
        appendRows(s.path(), "DBF/ZARVX", c.january);
        appendRows(s.path(), "DBF/ZARVED", c.february);
        ASSERT_TRUE(s.station.open());
        calculateEveryone(s.dm());
        s.dm().CloseAllFiles();
        const auto before = dumpBase(s.path());
        s.station.close();
        ASSERT_TRUE(s.station.open());

        const payroll::ClosingTotals totals = closePayMonth(s);
        s.station.close();
        const auto february = rowsOf(s.path(), "DBF/ZARVX");
        std::multiset<std::string> carried;
        for (const TableRow &r : rowsWhere(february, {{"TN", "1022"}}))
            carried.insert(r.at("VOP") + " " + r.at("SM"));
        EXPECT_EQ(carried, c.carried);
        // The control figure "На руки" is what the closing carried as owed by the company.
        double owed = 0;
        for (const TableRow &r : rowsWhere(february, {{"VOP", "299"}, {"NP", "0"}}))
            owed += std::stod(r.at("SM"));
        EXPECT_NEAR(totals.toPay, owed, 0.005);

        ASSERT_TRUE(s.station.open());
        {
            payroll::PayEntries entries(s.dm(), s.messenger, nullptr);
            ASSERT_TRUE(entries.open(QStringLiteral("1022"), 0, payroll::PayEntries::Browse));
            EXPECT_EQ(entries.totals().figures, c.panel);
        }

        payroll::PayMonthHooks hooks;
        hooks.today = [] { return QDate(2026, 2, 2); };
        payroll::PayMonth month(s.dm(), s.messenger, hooks);
        ASSERT_EQ(month.RollBackMonth(), payroll::PayMonth::RollBackOutcome::Done)
            << s.lastMessage();
        s.station.close();
        std::string detail;
        EXPECT_TRUE(sameDumps(dumpBase(s.path()), before, &detail)) << detail;
    }
}

// A base as the tool makes it (no work or archive folder: the start makes them) and named by a
// path relative to the current directory is calculated and closed by the closing station.
TEST(DemoClosing, AFreshlyMadeBaseGivenByARelativePathCalculatesAndCloses)
{
    datatest::TempFolder folder;
    auto run = [&](const QString &program, const QStringList &args) {
        QProcess p;
        p.setWorkingDirectory(folder.qpath());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(300000));
        const QString out = QString::fromLocal8Bit(p.readAll());
        EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
        return out;
    };
    const QString bin = QStringLiteral(MARDIAN_BINARY_DIR "/bin/");
    run(bin + "mkbase", {"--demo", "demo"});
    ASSERT_FALSE(fs::exists(folder.path() / "demo" / "WORK"));
    EXPECT_TRUE(run(bin + "payroll_closing_tool", {"calculate", "demo"}).contains("calculated 25"));
    const QString closed =
        run(bin + "payroll_closing_tool", {"close", "demo", "--clock", "2026-01-05T10:00:00"});
    EXPECT_TRUE(closed.endsWith("closed\n")) << closed.toStdString();
    EXPECT_EQ(rowsOf(folder.path() / "demo", "DBF/ZSETUP").at(0).at("DT_C"), "202601");
}

// A base written by another program may hold two live employees of one personnel number: the
// main calculation of either and the month's closing refuse, name the number and its rows, and
// change nothing.
TEST(DemoClosing, ARepeatedPersonnelNumberStopsTheCalculationAndTheClosing)
{
    ClosingSession s(demoBase());
    calculateEveryone(s.dm());
    data::TDMform &dm = s.dm();
    xbase::Table &sr = *dm.TableSR.get();
    ASSERT_TRUE(data::FindSR(dm, 1001));
    const uint32_t first = sr.recno();
    sr.append();
    sr.setNumber(sr.fieldIndex("TN"), 1001);
    sr.setLogical(sr.fieldIndex("YES_RAS"), true);
    sr.post();
    const uint32_t second = sr.recno();
    const QString message = QStringLiteral("Табельный номер 1001 повторяется в справочнике "
                                           "сотрудников (записи ") +
                            QString::number(first) + QStringLiteral(" и ") +
                            QString::number(second) + QLatin1Char(')');
    dm.CloseAllFiles();
    const auto before = dumpBase(s.path());
    s.station.close();
    ASSERT_TRUE(s.station.open());

    lang::MainCalculation calc(s.dm());
    ASSERT_TRUE(calc.FindSystemAlgorithm(QStringLiteral("ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ")));
    ASSERT_TRUE(calc.CompileMainCalc());
    for (const uint32_t row : {first, second}) {
        s.dm().TableSR->goTo(row);
        EXPECT_EQ(calc.RunMainCalc(), lang::MainCalculation::RunResult::Repeated);
        EXPECT_EQ(s.errors().back(),
                  QStringLiteral("Основной расчет зарплаты не выполнен!!!\n") + message);
    }
    {
        auto c = s.closing();
        EXPECT_FALSE(c->PrepareEndOfMonth());
        EXPECT_EQ(s.errors().back(), QStringLiteral("Не могу завершить месяц!!!\n") + message);
    }
    s.dm().CloseAllFiles();
    s.station.close();
    EXPECT_FALSE(fs::exists(s.file("WORK/End0.dbf")));
    EXPECT_TRUE(sameDumps(dumpBase(s.path()), before));
}

} // namespace
} // namespace closingtest
