// A correction writes into the row its window showed or not at all: a row another workstation
// deleted or changed since the window read it is refused with a message, nothing is written,
// and what was typed stays until the user saves again (a new row after a deletion, the row
// written over after a change), window by window.
#include "../../xbase/child_process.h"
#include "statements_fixture.h"

#include "payroll/history/archive_month_rows.h"
#include "payroll/history/employee_archive.h"
#include "payroll/shared/shown_row.h"

#include <functional>

namespace statementstest {
namespace {

using payroll::LineFields;
using payroll::PayEntries;
using payroll::ShownRow;
using payroll::StatementLine;

// Another workstation (tests/lists/list_station.cpp): one command line in, one answer line out.
class OtherStation : public testproc::LineSession
{
public:
    OtherStation() : LineSession(MARDIAN_BINARY_DIR "/bin/lists_station") {}
};

// A correction begun in a window: its save, true when written. The typed amount is 1234.00.
using Save = std::function<bool()>;

// The list window keeps CurrentKey on the line's employee.
Save correctLine(Session &s, uint32_t recNo, int statement, const char *tn)
{
    auto line = std::make_shared<StatementLine>(s.dm(), s.messenger);
    EXPECT_TRUE(line->open(int(recNo), QLatin1Char('k'), statement)) << s.lastMessage();
    LineFields f = line->startFields(QString::fromLatin1(tn));
    f.amount = 1234;
    return [line, f] { return line->save(f) == StatementLine::Saved::Written; };
}

struct Window
{
    const char *what;
    const char *table;
    std::map<std::string, std::string> row; // the row corrected
    int tn;                                 // whose window it is
    const char *marks;                      // NO_RAS of 1 and 12 after the correction
    std::function<Save(Session &, uint32_t)> begin;
};

const Window kWindows[] = {
    {"pay-month entries",
     "DBF/ZARVX",
     {{"TN", "1"}, {"VOP", "130"}},
     1,
     "FF",
     [](Session &s, uint32_t recNo) -> Save {
         s.open(1);
         s.entries->setCurrentRow(s.entries->rowOf(recNo));
         EXPECT_TRUE(s.entries->startEdit({}));
         payroll::EntryFields f = s.entries->readRow(recNo).fields;
         f.amount = 1234;
         return [&s, f] { return s.entries->save(f, {}) == PayEntries::Saved::Written; };
     }},
    {"line of a statement of the pay month",
     "DBF/ZARVX",
     {{"TN", "1"}, {"VOP", "320"}},
     1,
     "FF",
     [](Session &s, uint32_t recNo) { return correctLine(s, recNo, kPayMonthStatement, "1"); }},
    {"line of a later month's statement",
     "DBF/ZARVED",
     {{"TN", "12"}, {"VOP", "320"}},
     12,
     "TT",
     [](Session &s, uint32_t recNo) { return correctLine(s, recNo, kLaterStatement, "12"); }},
    {"archive row of the pay year",
     "DBF/ZARARC",
     {{"TN", "1"}, {"VOP", "320"}},
     1,
     "FF",
     [](Session &s, uint32_t recNo) -> Save {
         auto line = std::make_shared<StatementLine>(s.dm(), s.messenger);
         EXPECT_TRUE(line->openArchive(QStringLiteral("202502"), 1, QLatin1Char('k'), int(recNo)));
         LineFields f = line->startFields({});
         f.amount = 1234;
         return [line, f] { return line->save(f) == StatementLine::Saved::Written; };
     }},
};

std::string tablePath(Session &s, const char *table)
{
    return (s.path() / table).string();
}

TEST(RowChangedMeanwhile, ACorrectionOfADeletedRowIsRefusedAndGoesInAsANewRow)
{
    for (const Window &w : kWindows) {
        SCOPED_TRACE(w.what);
        Session s;
        const uint32_t recNo = s.recNoOf(w.table, w.row);
        ASSERT_NE(recNo, 0u);
        const Save save = w.begin(s, recNo);
        OtherStation other;
        ASSERT_EQ(other.ask("delete " + tablePath(s, w.table) + " " + std::to_string(recNo)), "ok");
        const size_t count = s.rows(w.table).size();

        EXPECT_FALSE(save());
        ASSERT_FALSE(s.errors().empty());
        EXPECT_EQ(s.errors().back(), ShownRow::DeletedText());
        EXPECT_EQ(s.rows(w.table).size(), count); // nothing written, the deleted row not revived
        EXPECT_TRUE(rowsWhere(s.rows(w.table), {{"SM", "1234.00"}}).empty());

        // What was typed is still there: saved again, it is a new row.
        EXPECT_TRUE(save()) << s.lastMessage();
        const auto rows = s.rows(w.table);
        ASSERT_EQ(rows.size(), count + 1);
        EXPECT_EQ(rows.back().at("SM"), "1234.00");
        EXPECT_EQ(rows.back().at("TN"), std::to_string(w.tn));
    }
}

TEST(RowChangedMeanwhile, ACorrectionOfAChangedRowIsRefusedAndThenWritesOverIt)
{
    for (const Window &w : kWindows) {
        SCOPED_TRACE(w.what);
        Session s;
        const uint32_t recNo = s.recNoOf(w.table, w.row);
        ASSERT_NE(recNo, 0u);
        const Save save = w.begin(s, recNo);
        // The other workstation gives the row to another employee with another amount.
        const std::string other = w.tn == 1 ? "12" : "1";
        OtherStation station;
        ASSERT_EQ(station.ask("edit " + tablePath(s, w.table) + " " + std::to_string(recNo) +
                              " TN=" + other + "|SM=777"),
                  "ok");

        EXPECT_FALSE(save());
        ASSERT_FALSE(s.errors().empty());
        EXPECT_EQ(s.errors().back(), ShownRow::ChangedText());
        EXPECT_EQ(s.rows(w.table).at(recNo - 1).at("SM"), "777.00");
        EXPECT_EQ(s.rows(w.table).at(recNo - 1).at("TN"), other);

        // Saved again, knowingly over the change: the row is back with the window's employee,
        // and both employees it touched are calculated again.
        EXPECT_TRUE(save()) << s.lastMessage();
        EXPECT_EQ(s.rows(w.table).at(recNo - 1).at("SM"), "1234.00");
        EXPECT_EQ(s.rows(w.table).at(recNo - 1).at("TN"), std::to_string(w.tn));
        EXPECT_EQ(s.calculatedMark(1) + s.calculatedMark(12),
                  std::string(1, w.marks[0]) + w.marks[1]);
    }
}

// Answers the question "Да", letting another workstation act while the user reads it.
class ActingMessenger : public common::RecordingMessenger
{
public:
    std::function<void()> whileAsked;

protected:
    common::DialogResult show(const common::MessageRequest &m) override
    {
        if (m.kind == common::MessageKind::Confirm && whileAsked)
            whileAsked();
        return RecordingMessenger::show(m);
    }
};

// Deletes ask about one row: a row deleted or changed since is not deleted.
TEST(RowChangedMeanwhile, ADeleteTakesOnlyTheRowItAskedAbout)
{
    const struct
    {
        const char *what;
        const char *table;
        std::map<std::string, std::string> row;
        std::function<bool(Session &, common::Messenger &, uint32_t)> remove; // true: deleted
    } cases[] = {
        {"pay-month entries",
         "DBF/ZARVX",
         {{"TN", "1"}, {"VOP", "130"}},
         [](Session &s, common::Messenger &m, uint32_t recNo) {
             PayEntries entries(s.dm(), m, s.calc.get());
             EXPECT_TRUE(entries.open(QStringLiteral("1"), int(recNo), PayEntries::Browse));
             return entries.removeCurrent({});
         }},
        {"archive month's rows",
         "DBF/ZARARC",
         {{"TN", "1"}, {"VOP", "320"}},
         [](Session &s, common::Messenger &m, uint32_t) {
             payroll::ArchiveMonthRows rows(s.dm(), m);
             EXPECT_TRUE(rows.open(QStringLiteral("202502"), 1));
             return rows.deleteRow({});
         }},
    };
    for (const auto &c : cases) {
        for (const bool deleted : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (deleted ? ", deleted" : ", changed"));
            Session s;
            const uint32_t recNo = s.recNoOf(c.table, c.row);
            ASSERT_NE(recNo, 0u);
            OtherStation other;
            const std::string command =
                deleted ? "delete " + tablePath(s, c.table) + " " + std::to_string(recNo)
                        : "edit " + tablePath(s, c.table) + " " + std::to_string(recNo) + " SM=777";
            ActingMessenger messenger;
            messenger.defaultAnswer = common::DialogResult::Yes;
            messenger.whileAsked = [&] { EXPECT_EQ(other.ask(command), "ok"); };
            EXPECT_FALSE(c.remove(s, messenger, recNo));
            const auto errors = messenger.texts(common::MessageKind::Error);
            ASSERT_FALSE(errors.empty());
            EXPECT_EQ(errors.back(), deleted ? ShownRow::DeletedText() : ShownRow::ChangedText());
            if (!deleted) {
                EXPECT_EQ(s.rows(c.table).at(recNo - 1).at("SM"), "777.00"); // still there
            }
        }
    }
}

} // namespace
} // namespace statementstest
