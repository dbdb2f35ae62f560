// Restructuring an object's table from its dictionary on copies of the demonstration base: the
// comparison, the rebuilt employee table with every row and value, the field order of the list,
// and the refusals (the run lock, another window's cursor, another workstation).
#include "object_fixture.h"

#include "lists/objects/table_restructure.h"

#include "data/run_lock.h"

#include <fstream>
#include <iterator>

#include "../../xbase/child_process.h"

#include <QTableView>

namespace objectstest {
namespace {

using lists::RestructureResult;
using TableRestructureTest = ObjectTest;

class Station : public testproc::LineSession
{
public:
    Station() : LineSession(MARDIAN_BINARY_DIR "/bin/lists_station") {}
};

std::vector<lists::FieldRow> rowsOf(const lists::FieldStructure &f)
{
    std::vector<lists::FieldRow> rows;
    for (int i = 0; i < f.count(); ++i)
        rows.push_back(f.row(i));
    return rows;
}

// Every row of a table as its fields' texts, deleted mark first.
std::vector<std::map<std::string, std::string>> rowsOfTable(xbase::Table &t)
{
    std::vector<std::map<std::string, std::string>> rows;
    for (uint32_t r = 1; r <= t.recCount(); ++r) {
        t.goTo(r);
        std::map<std::string, std::string> row{{"*", t.isDeleted() ? "deleted" : ""}};
        for (size_t i = 0; i < t.fields().size(); ++i)
            row[t.fields()[i].name] = t.text(int(i));
        rows.push_back(row);
    }
    return rows;
}

TEST_F(TableRestructureTest, ShippedObjectsFollowTheirDictionaries)
{
    for (const auto &[kind, table] :
         std::vector<std::pair<QString, const char *>>{{"SR", "SPRRAB"},
                                                       {"PSR", "SPRFL"},
                                                       {"VOP", "SPRVOP"},
                                                       {"PRM", "PARM"},
                                                       {"ARC", "ARCHIV"},
                                                       {"KADRS", "KADRS"},
                                                       {"JUR1", "JUR1"}}) {
        lists::FieldStructure f(dm, kind);
        ASSERT_TRUE(f.open());
        auto t = open(table);
        const lists::StructureComparison c = lists::CompareStructure(*t, rowsOf(f));
        EXPECT_EQ(c.differences, 0) << table;
        EXPECT_EQ(c.fields.size(), t->fields().size()) << table;
    }
}

TEST_F(TableRestructureTest, NewFieldJoinsTheEmployeeTableKeepingEveryRow)
{
    lists::ObjectWindow *w = editor({QLatin1Char('k'), "SR", 0, {}, 0});
    ASSERT_NE(w, nullptr);
    std::vector<std::map<std::string, std::string>> before;
    {
        auto t = open("SPRRAB");
        before = rowsOfTable(*t);
    }
    // A deleted employee keeps his place and his mark.
    {
        auto t = open("SPRRAB");
        t->goTo(3);
        t->remove();
        before[2]["*"] = "deleted";
    }
    w->fieldGrid()->setCurrentIndex(w->fields()->index(w->fields()->count() - 1, 0));
    ASSERT_GE(w->fields()->addField(nullptr), 0);
    ASSERT_TRUE(w->fields()->writeComment("Стаж, лет", nullptr));
    ASSERT_TRUE(w->fields()->writeSize(3, 0, nullptr));

    messages().scriptAnswer(common::DialogResult::Yes);
    EXPECT_EQ(w->RzBitBtnOkClick(), RestructureResult::Rebuilt);
    EXPECT_EQ(
        messages().texts(common::MessageKind::Confirm),
        std::vector<QString>{" Хотите изменить структуру файла \"Справочник \"Сотрудники\"\""});
    EXPECT_TRUE(messages().texts(common::MessageKind::Error).empty());
    ASSERT_TRUE(w->table());
    EXPECT_TRUE(dm.TableSR.isOpen()) << "the data module's tables are open again";
    ASSERT_FALSE(host.progress.isVisible());

    auto t = open("SPRRAB");
    const int added = t->fieldIndex("NEW1");
    ASSERT_GE(added, 0);
    EXPECT_EQ(t->fields()[size_t(added)].type, 'N');
    EXPECT_EQ(t->fields()[size_t(added)].length, 3);
    const auto after = rowsOfTable(*t);
    ASSERT_EQ(after.size(), before.size());
    for (size_t r = 0; r < after.size(); ++r) {
        auto row = after[r];
        EXPECT_EQ(row["NEW1"], "") << r;
        row.erase("NEW1");
        EXPECT_EQ(row, before[r]) << "record " << r + 1;
    }
    t.reset();

    // The second press finds nothing to change.
    messages().messages.clear();
    EXPECT_EQ(w->RzBitBtnOkClick(), RestructureResult::NoChange);
    EXPECT_EQ(messages().texts(common::MessageKind::Info),
              std::vector<QString>{"Структура файла не требует изменений!!!"});
}

TEST_F(TableRestructureTest, FieldsFollowTheListsOrder)
{
    lists::FieldStructure f(dm, "JUR1");
    ASSERT_TRUE(f.open());
    f.setCurrentRow(0);
    ASSERT_GE(f.addField(nullptr), 0); // a field to add; the order alone is no change
    f.toggleSort();                    // comment order
    data::TableObject table(QStringLiteral("object"));
    const lists::ObjectTable object{"JUR1", {}, "Журнал", "JUR1"};
    messages().scriptAnswer(common::DialogResult::Yes);
    EXPECT_EQ(lists::RestructureTable(dm, table, {object, rowsOf(f), "Журнал", nullptr}),
              RestructureResult::Rebuilt);
    dm.CloseTable(table);
    auto t = open("JUR1");
    std::vector<QString> names, expected;
    for (const auto &field : t->fields())
        names.push_back(QString::fromStdString(field.name));
    for (int i = 0; i < f.count(); ++i)
        expected.push_back(f.row(i).name);
    EXPECT_EQ(names, expected);
    EXPECT_NE(expected.front(), "TN") << "comment order differs from number order";
}

TEST_F(TableRestructureTest, RefusedWhileTheTableIsInUse)
{
    lists::FieldStructure f(dm, "VOP");
    ASSERT_TRUE(f.open());
    f.setCurrentRow(f.count() - 1);
    ASSERT_GE(f.addField(nullptr), 0);
    const lists::ObjectTable object{"SPRVOP", "SVOP_1", "Виды оплат", "sprvop"};
    const auto bytes = [&] {
        // The fields and rows; the header's first bytes carry the index flag any open sets.
        std::ifstream in(table("SPRVOP") + ".dbf", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {}).substr(32);
    };
    {
        // Opened once as the program opens it, so that its index is in place.
        data::TableObject first(QStringLiteral("first"));
        data::OpenRequest r;
        r.folder = QStringLiteral("DBF\\");
        r.name = QStringLiteral("SPRVOP");
        ASSERT_TRUE(dm.OpenApDBF(first, r).ok());
        dm.CloseTable(first);
    }
    const std::string unchanged = bytes();
    const QString busy =
        QStringLiteral("Для изменения структуры необходимо открыть файл в монопольном режиме!!!");
    data::TableObject held(QStringLiteral("object"));

    // Another run of the process holds the run lock.
    {
        data::RunLock report(QStringLiteral("отчет"));
        messages().scriptAnswer(common::DialogResult::Yes);
        EXPECT_EQ(lists::RestructureTable(dm, held, {object, rowsOf(f), "Виды оплат", nullptr}),
                  RestructureResult::Busy);
        EXPECT_EQ(messages().texts(common::MessageKind::Warning),
                  std::vector<QString>{data::RunLock::BusyMessage()});
    }
    // A list window of this workstation has the table on a cursor of its own.
    {
        data::TableObject list(QStringLiteral("list"));
        data::OpenRequest r;
        r.folder = QStringLiteral("DBF\\");
        r.name = QStringLiteral("SPRVOP");
        ASSERT_TRUE(dm.OpenApDBF(list, r).ok());
        messages().messages.clear();
        messages().scriptAnswer(common::DialogResult::Yes);
        EXPECT_EQ(lists::RestructureTable(dm, held, {object, rowsOf(f), "Виды оплат", nullptr}),
                  RestructureResult::Refused);
        EXPECT_EQ(messages().texts(common::MessageKind::Warning), std::vector<QString>{busy});
        dm.CloseTable(list);
    }
    // Another workstation has it open.
    {
        Station other;
        ASSERT_EQ(other.ask("lock " + table("SPRVOP") + " 1"), "ok");
        messages().messages.clear();
        messages().scriptAnswer(common::DialogResult::Yes);
        EXPECT_EQ(lists::RestructureTable(dm, held, {object, rowsOf(f), "Виды оплат", nullptr}),
                  RestructureResult::Refused);
        EXPECT_EQ(messages().texts(common::MessageKind::Warning), std::vector<QString>{busy});
    }
    // "Нет" to the question.
    messages().scriptAnswer(common::DialogResult::No);
    EXPECT_EQ(lists::RestructureTable(dm, held, {object, rowsOf(f), "Виды оплат", nullptr}),
              RestructureResult::Declined);
    dm.CloseTable(held);
    EXPECT_EQ(bytes(), unchanged);
}

// Restructurings of the employee table that change a field's decimals or its name, each on a
// fresh copy of the demonstration base: every row keeps every value (a renamed field's values
// under its new name), or the rebuild is refused naming the field, its first record and how many
// records, and the table stays as it was.
struct ValueCase
{
    const char *what;
    const char *field;   // the dictionary row changed
    const char *renamed; // its new name; nullptr: the name stays
    int decimals;        // its new decimals; -1: they stay
    const char *refusal; // the message; nullptr: the table is rebuilt
};

void PrintTo(const ValueCase &c, std::ostream *os)
{
    *os << c.what;
}

class RestructureValueTest : public ObjectTest, public ::testing::WithParamInterface<ValueCase>
{
};

TEST_P(RestructureValueTest, EveryValueIsKeptOrTheRebuildIsRefused)
{
    const ValueCase &c = GetParam();
    lists::FieldStructure f(dm, "SR");
    ASSERT_TRUE(f.open());
    int row = -1;
    for (int i = 0; i < f.count(); ++i)
        if (f.row(i).name == QLatin1String(c.field))
            row = i;
    ASSERT_GE(row, 0);
    f.setCurrentRow(row);
    if (c.renamed) {
        ASSERT_TRUE(f.writeName(QString::fromLatin1(c.renamed), nullptr));
    }
    if (c.decimals >= 0) {
        ASSERT_TRUE(f.writeSize(f.current().width, c.decimals, nullptr));
    }

    std::vector<std::map<std::string, std::string>> before;
    std::string bytesBefore;
    {
        data::TableObject first(QStringLiteral("first"));
        data::OpenRequest employees;
        employees.folder = QStringLiteral("DBF\\");
        employees.name = QStringLiteral("SPRRAB");
        ASSERT_TRUE(dm.OpenApDBF(first, employees).ok());
        dm.CloseTable(first);
        auto t = open("SPRRAB");
        before = rowsOfTable(*t);
        std::ifstream in(table("SPRRAB") + ".dbf", std::ios::binary);
        bytesBefore = std::string(std::istreambuf_iterator<char>(in), {}).substr(32);
    }
    data::TableObject held(QStringLiteral("object"));
    const lists::ObjectTable object{"SPRRAB", "SR_1", "Сотрудники", "sprrab"};
    messages().scriptAnswer(common::DialogResult::Yes);
    const RestructureResult result =
        lists::RestructureTable(dm, held, {object, rowsOf(f), "Сотрудники", nullptr});
    dm.CloseTable(held);

    auto t = open("SPRRAB");
    const auto after = rowsOfTable(*t);
    ASSERT_EQ(after.size(), before.size());
    if (c.refusal) {
        EXPECT_EQ(result, RestructureResult::Failed);
        EXPECT_EQ(messages().texts(common::MessageKind::Error),
                  std::vector<QString>{QString::fromUtf8(c.refusal)});
        EXPECT_EQ(after, before);
        t.reset();
        std::ifstream in(table("SPRRAB") + ".dbf", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}).substr(32), bytesBefore);
        return;
    }
    ASSERT_EQ(result, RestructureResult::Rebuilt);
    EXPECT_TRUE(messages().texts(common::MessageKind::Error).empty());
    const std::string now = c.renamed ? c.renamed : c.field;
    for (size_t r = 0; r < after.size(); ++r) {
        auto was = before[r];
        auto is = after[r];
        // Fewer decimals write the same number in fewer characters.
        EXPECT_EQ(std::stod("0" + is.at(now)), std::stod("0" + was.at(c.field)))
            << c.field << ", record " << r + 1;
        was.erase(c.field);
        is.erase(now);
        EXPECT_EQ(is, was) << "record " << r + 1;
    }
    // The table follows the dictionary now, and the row forgot its old name.
    f.reload();
    EXPECT_TRUE(f.current().renamedFrom.isEmpty());
    t.reset();
    messages().messages.clear();
    EXPECT_EQ(lists::RestructureTable(dm, held, {object, rowsOf(f), "Сотрудники", nullptr}),
              RestructureResult::NoChange);
    dm.CloseTable(held);
}

INSTANTIATE_TEST_SUITE_P(
    DecimalsAndNames, RestructureValueTest,
    ::testing::Values(
        ValueCase{"fewer decimals, every salary whole", "OKLAD", nullptr, 0, nullptr},
        ValueCase{"fewer decimals would round a coefficient", "RKOEF", nullptr, 1,
                  "Не могу перенести значение поля RKOEF записи 19: 1.15 стало бы 1.2 (таких "
                  "записей: 6)"},
        ValueCase{"a rename carries the bonuses", "PREM", "PREM2", -1, nullptr},
        ValueCase{"a rename of an empty field", "SNILS", "SNILSX", -1, nullptr}),
    [](const ::testing::TestParamInfo<ValueCase> &info) {
        return std::string(info.param.field) + (info.param.renamed ? "Renamed" : "Decimals");
    });

} // namespace
} // namespace objectstest
