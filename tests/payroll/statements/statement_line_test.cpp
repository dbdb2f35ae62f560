// Statement lines headless: where a line goes (ZARVX, ZARVED, ZARARC) and what it carries, the
// change of the statement's sum and count each save leaves for the list, what a save refuses,
// and failures that lose nothing.
#include "statements_fixture.h"

#include "data/lookups.h"
#include "data/record_services.h"

namespace statementstest {
namespace {

using payroll::LineFields;
using payroll::StatementLine;

// The line as the window would have it after the user typed the amount and type.
LineFields typed(StatementLine &line, const char *tn, double amount, const char *vop = "320")
{
    LineFields f = line.startFields(QString::fromLatin1(tn));
    f.tn = QString::fromLatin1(tn);
    f.amount = amount;
    f.vop = QString::fromLatin1(vop);
    return f;
}

TEST(StatementLine, ALineGoesIntoTheTableOfItsStatementsMonth)
{
    const struct
    {
        const char *what;
        int statement;
        const char *table;
        const char *np;
        const char *mes;   // nullptr: the table has no MES
        const char *noRas; // Волков's mark after the save
    } cases[] = {
        {"pay month", kPayMonthStatement, "DBF/ZARVX", "1", nullptr, "F"},
        {"later month", kLaterStatement, "DBF/ZARVED", "10", "202504", "T"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        StatementLine line(s.dm(), s.messenger);
        ASSERT_TRUE(line.open(0, QLatin1Char('n'), c.statement)) << s.lastMessage();
        const size_t before = s.rows(c.table).size();
        LineFields f = typed(line, "12", 500);
        f.days = QStringLiteral("2");
        f.hours = 16;
        f.costCode = QStringLiteral("Z9");
        ASSERT_EQ(line.save(f), StatementLine::Saved::Written) << s.lastMessage();
        EXPECT_DOUBLE_EQ(s.dm().LineSumDelta, 500);
        EXPECT_EQ(s.dm().LineCountDelta, 1);

        const auto all = s.rows(c.table);
        ASSERT_EQ(all.size(), before + 1);
        const TableRow &r = all.back();
        const std::map<std::string, std::string> expected = {
            {"TN", "12"},   {"FIO", "Волков Глеб Ильич"},
            {"NC", "5"},    {"NP", c.np},
            {"VOP", "320"}, {"SM", "500.00"},
            {"DEN", "2"},   {"CHAS", "16.00"},
            {"ZT", "Z9"},   {"AUTHOR", "Тест"},
            {"LABEL", ""}};
        for (const auto &[field, value] : expected)
            EXPECT_EQ(r.at(field), value) << field;
        EXPECT_EQ(r.count("MES"), c.mes ? 1u : 0u);
        if (c.mes) {
            EXPECT_EQ(r.at("MES"), c.mes);
        }
        EXPECT_EQ(QString::fromStdString(r.at("DATTIME")), data::StampText(s.dm().CalcStamp));
        EXPECT_EQ(s.calculatedMark(12), c.noRas);

        // The fields stay as they are; saving again appends a second line.
        ASSERT_EQ(line.save(f), StatementLine::Saved::Written);
        EXPECT_DOUBLE_EQ(s.dm().LineSumDelta, 500);
        EXPECT_EQ(s.dm().LineCountDelta, 1);
        EXPECT_EQ(rowsWhere(s.rows(c.table), {{"TN", "12"}, {"SM", "500.00"}}).size(), 2u);
    }
}

TEST(StatementLine, ANewLineStartsFromTheStatementAndTheLineTheUserStoodOn)
{
    Session s;
    StatementLine line(s.dm(), s.messenger);
    const uint32_t current = s.recNoOf("DBF/ZARVX", {{"TN", "1"}, {"VOP", "320"}});
    ASSERT_TRUE(line.open(int(current), QLatin1Char('n'), kPayMonthStatement));
    const LineFields f = line.startFields(QStringLiteral("1"));
    EXPECT_EQ(f.tn, QStringLiteral("1"));
    EXPECT_EQ(f.vop, QStringLiteral("320"));
    EXPECT_EQ(f.kind, QStringLiteral("Касса"));
    EXPECT_EQ(f.number, QStringLiteral("7"));
    EXPECT_EQ(f.date, QDate(2025, 3, 15));
    EXPECT_EQ(f.amount, 0);
    EXPECT_EQ(f.costCode, QStringLiteral("E1")); // type 320 has none: the employee's

    const StatementLine::Employee e = line.showEmployee(QStringLiteral("1"), false);
    EXPECT_TRUE(e.found);
    EXPECT_EQ(e.label, QStringLiteral("Антонов Андрей Ильич, Бухгалтерия\n"));
    EXPECT_FALSE(line.showEmployee(QStringLiteral("999"), false).found);
    EXPECT_TRUE(s.errors().empty());
    EXPECT_FALSE(line.showEmployee(QStringLiteral("999"), true).found);
    EXPECT_EQ(s.lastMessage(), "Не найден табельный номер 999");
}

TEST(StatementLine, ACorrectionCountsTheChangeOfTheSum)
{
    Session s;
    StatementLine line(s.dm(), s.messenger);
    const uint32_t row = s.recNoOf("DBF/ZARVX", {{"TN", "1"}, {"VOP", "320"}});
    ASSERT_TRUE(line.open(int(row), QLatin1Char('k'), kPayMonthStatement));
    LineFields f = line.startFields(QStringLiteral("1"));
    EXPECT_EQ(f.amount, 1000);
    EXPECT_EQ(line.rememberedAmount(), 1000);
    const size_t count = s.rows("DBF/ZARVX").size();

    for (const auto &[amount, delta] : {std::pair{1200.0, 200.0}, std::pair{1500.0, 300.0}}) {
        f.amount = amount;
        ASSERT_EQ(line.save(f), StatementLine::Saved::Written) << s.lastMessage();
        EXPECT_DOUBLE_EQ(s.dm().LineSumDelta, delta);
        EXPECT_EQ(s.dm().LineCountDelta, 0);
        EXPECT_EQ(line.savedRecNo(), row);
    }
    EXPECT_EQ(s.rows("DBF/ZARVX").size(), count);
    EXPECT_EQ(s.rows("DBF/ZARVX").at(row - 1).at("SM"), "1500.00");

    // A copy loads the figures but counts from nothing: it is a new line.
    StatementLine copy(s.dm(), s.messenger);
    ASSERT_TRUE(copy.open(int(row), QLatin1Char('c'), kPayMonthStatement));
    const LineFields c = copy.startFields(QStringLiteral("1"));
    EXPECT_EQ(c.amount, 1500);
    EXPECT_EQ(copy.rememberedAmount(), 0);
    ASSERT_EQ(copy.save(c), StatementLine::Saved::Written);
    EXPECT_DOUBLE_EQ(s.dm().LineSumDelta, 1500);
    EXPECT_EQ(s.dm().LineCountDelta, 1);
}

TEST(StatementLine, ASaveRefusesWhatWouldWriteAWrongLine)
{
    const struct
    {
        const char *what;
        const char *tn, *vop;
        const char *message;
    } cases[] = {
        {"unknown number", "999", "320", "Не найден табельный номер 999"},
        {"no number", "", "320", "Не найден табельный номер "},
        {"no type", "12", "", "Не выбран вид оплаты"},
        {"unknown type", "12", "555", "Не выбран вид оплаты"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        StatementLine line(s.dm(), s.messenger);
        ASSERT_TRUE(line.open(0, QLatin1Char('n'), kLaterStatement));
        const auto before = s.rows("DBF/ZARVED");
        EXPECT_EQ(line.save(typed(line, c.tn, 100, c.vop)), StatementLine::Saved::Refused);
        EXPECT_EQ(s.lastMessage(), c.message);
        EXPECT_EQ(s.rows("DBF/ZARVED"), before);
        EXPECT_EQ(s.dm().LineCountDelta, 0);
        EXPECT_EQ(s.dm().LineSumDelta, 0);
    }
}

// FIO and NC are those of the line's own number, wherever another window left SPRRAB.
TEST(StatementLine, TheNameComesFromTheLinesOwnNumber)
{
    Session s;
    StatementLine line(s.dm(), s.messenger);
    ASSERT_TRUE(line.open(0, QLatin1Char('n'), kLaterStatement));
    const LineFields f = typed(line, "2", 100);
    data::FindSR(s.dm(), 12345); // a failed look-up leaves SPRRAB past its end
    ASSERT_EQ(line.save(f), StatementLine::Saved::Written);
    EXPECT_EQ(s.rows("DBF/ZARVED").back().at("FIO"), "Борисова Вера Ильич");
}

// Month closing carries only lines of later months: a line written under a closed month would
// never reach any pay month.
TEST(StatementLine, AStatementOfAClosedMonthTakesNoLines)
{
    Session s;
    StatementLine line(s.dm(), s.messenger);
    const auto before = s.rows("DBF/ZARVED");
    EXPECT_FALSE(line.open(0, QLatin1Char('n'), kClosedStatement));
    EXPECT_EQ(s.lastMessage(), "Месяц ведомости уже закрыт!!!");
    EXPECT_EQ(s.rows("DBF/ZARVED"), before);

    StatementLine nowhere(s.dm(), s.messenger);
    EXPECT_FALSE(nowhere.open(0, QLatin1Char('n'), 99));
    EXPECT_EQ(s.lastMessage(), "Нет ведомости с номером записи 99");
}

TEST(StatementLine, TheDataModulesStatementTableIsLeftAlone)
{
    Session s;
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QStringLiteral("VED");
    r.tag = QStringLiteral("ved3");
    ASSERT_TRUE(s.dm().OpenApDBF(s.dm().TableVed, r).ok());
    s.dm().TableVed->goTo(3);

    StatementLine line(s.dm(), s.messenger);
    ASSERT_TRUE(line.open(1, QLatin1Char('k'), kLaterStatement));
    LineFields f = line.startFields(QStringLiteral("12"));
    f.amount = 750;
    ASSERT_EQ(line.save(f), StatementLine::Saved::Written) << s.lastMessage();
    EXPECT_EQ(s.rows("DBF/ZARVED").at(0).at("SM"), "750.00");
    EXPECT_DOUBLE_EQ(s.dm().LineSumDelta, 50);
    ASSERT_TRUE(s.dm().TableVed.isOpen());
    EXPECT_EQ(s.dm().TableVed.tableName().toUpper(), QStringLiteral("VED"));
    EXPECT_EQ(s.dm().TableVed->recno(), 3u);
}

TEST(StatementLine, ARowLockedByAnotherWorkstationLosesNothing)
{
    Session s;
    StatementLine line(s.dm(), s.messenger);
    const uint32_t row = s.recNoOf("DBF/ZARVX", {{"TN", "1"}, {"VOP", "320"}});
    ASSERT_TRUE(line.open(int(row), QLatin1Char('k'), kPayMonthStatement));
    LineFields f = line.startFields(QStringLiteral("1"));
    f.amount = 1200;
    s.dm().LineSumDelta = 5;
    datatest::Holder other(s.file("DBF/ZARVX.DBF"), false, row);
    ASSERT_TRUE(other.holding());

    EXPECT_EQ(line.save(f), StatementLine::Saved::Failed);
    EXPECT_FALSE(s.errors().empty());
    EXPECT_EQ(s.dm().LineSumDelta, 0);
    EXPECT_EQ(s.dm().LineCountDelta, 0);
    EXPECT_EQ(line.rememberedAmount(), 1000);
    EXPECT_EQ(s.rows("DBF/ZARVX").at(row - 1).at("SM"), "1000.00");
    EXPECT_EQ(s.calculatedMark(1), "T");
}

TEST(StatementLine, AnArchiveRowTakesTheArchiveMonthAndTheCurrentRowsDocument)
{
    Session s;
    StatementLine line(s.dm(), s.messenger);
    ASSERT_TRUE(line.openArchive(QStringLiteral("202502"), 1, QLatin1Char('n'), 1));
    EXPECT_EQ(line.archiveCaption(),
              QStringLiteral("Архив начислений за Февраль 2025 года: новая запись"));
    LineFields f = line.startFields(QStringLiteral("12")); // CurrentKey plays no part
    EXPECT_EQ(f.tn, QStringLiteral("1"));
    EXPECT_EQ(f.vop, QString());
    EXPECT_EQ(f.kind, QStringLiteral("Банк"));
    EXPECT_EQ(f.number, QStringLiteral("3"));
    EXPECT_EQ(f.date, QDate(2025, 2, 20));
    f.vop = QStringLiteral("120");
    f.amount = 250;
    s.dm().LineSumDelta = 7;
    ASSERT_EQ(line.save(f), StatementLine::Saved::Written) << s.lastMessage();
    EXPECT_EQ(s.dm().LineSumDelta, 7); // the archive reports nothing to a statement list

    const TableRow r = s.rows("DBF/ZARARC").back();
    const std::map<std::string, std::string> expected = {
        {"MES", "202502"}, {"TN", "1"},       {"NP", "7"},       {"VOP", "120"},
        {"SM", "250.00"},  {"IDDOC", "Банк"}, {"NUMDOC", "3"},   {"DATDOC", "20.02.2025"},
        {"FIO", ""},       {"NC", ""},        {"AUTHOR", "Тест"}};
    for (const auto &[field, value] : expected)
        EXPECT_EQ(r.at(field), value) << field;
    EXPECT_EQ(s.calculatedMark(1), "F"); // a month of the pay year: his tax reads it

    // An empty month list: nothing to take the document from.
    StatementLine empty(s.dm(), s.messenger);
    ASSERT_TRUE(empty.openArchive(QStringLiteral("202501"), 1, QLatin1Char('n'), 0));
    const LineFields e = empty.startFields({});
    EXPECT_EQ(empty.header().np, 0);
    EXPECT_TRUE(e.kind.isEmpty() && e.number.isEmpty());
    EXPECT_FALSE(e.date.isValid());

    StatementLine edit(s.dm(), s.messenger);
    ASSERT_TRUE(edit.openArchive(QStringLiteral("202502"), 1, QLatin1Char('k'), 1));
    EXPECT_EQ(edit.archiveCaption(),
              QStringLiteral("Архив начислений за Февраль 2025 года: правка"));
    EXPECT_EQ(edit.startFields({}).amount, 300);
}

} // namespace
} // namespace statementstest
