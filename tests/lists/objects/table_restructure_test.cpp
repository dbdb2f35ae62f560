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

} // namespace
} // namespace objectstest
