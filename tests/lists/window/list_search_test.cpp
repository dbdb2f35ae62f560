// The find panel's rules, the stored filters of table SELECT and the report menu's rows,
// without a window, on copies of the empty base (pay month March 2005).
#include "../../common/qstring_printer.h"
#include "../list_fixture.h"

#include "lists/window/list_search.h"
#include "lists/window/report_menu.h"

#include "common/text_routines.h"
#include "data/list_filters.h"

#include <QStringList>

namespace liststest {
namespace {

using lists::FindLimit;
using lists::FindPlan;
using Way = FindPlan::Way;

// Checks the list search in two stages, then the two menus read from tables. PlanFind is first
// called on hand-made sources, with no table open, so its plan can be compared field by field.
// FindRecord then runs such plans on a ListModel opened over rows appended to the base, where
// scope, order and filter also decide which record is reached. The last tests read stored filters
// and report rows through the data module, and check the recording messenger to tell a quiet empty
// answer from a reported one.
lists::ListSource source(const char *kind, bool statement = false)
{
    lists::ListSource s;
    s.openKind = s.listKind = QString::fromLatin1(kind);
    // Only these three kinds count as grouped; every other kind tested here is flat.
    s.grouped = s.listKind == "SR" || s.listKind == "TAB" || s.listKind == "PSR";
    s.statement = statement;
    // Both ends are the same month, and it shows up in a key: the ARC case expects "202511" and
    // then the number padded to six, "202511    12".
    s.listFrom = s.listTo = QStringLiteral("202511");
    return s;
}

TEST(FindPlanTest, EachListKeyAndViewShapesItsSeekKey)
{
    // A group's scope is its number right-aligned in ten characters, nine spaces and "7", the form
    // IntToSpaceStr(7, 10) gives further down.
    const QString group7 = QStringLiteral("         7");
    struct Case
    {
        lists::ListSource source;
        int key;
        bool groupView;
        QString scope;
        const char *typed;
        FindPlan expected;
    };
    // Field and text stay empty, so a seek case also fails if the plan fills in anything meant for
    // a walk.
    const auto seek = [](const QString &key, bool drop = false) {
        return FindPlan{Way::Seek, key, {}, {}, drop};
    };
    // The counterpart for plans that go through rows comparing a field: the key is empty and the
    // scope is kept.
    const auto walk = [](Way way, const char *field, const QString &text) {
        return FindPlan{way, {}, QString::fromLatin1(field), text, false};
    };
    lists::ListSource orders = source("KADRS");
    lists::ListSource employeeOrders = source("KADRS");
    // With an employee's key set, the same kind and key that seek "20251201" for all orders are
    // expected to give the empty plan.
    employeeOrders.employeeKey = QStringLiteral("  1003");
    // An expected {} is a default-built plan, the answer when the key has no search or the typed
    // text is blank. Typed numbers are trimmed and padded to the key's width, so " 12 " becomes "
    // 12" and "5" in VOP becomes "  5". In a statement the scope comes first: "   51" and "12"
    // make "   51    12".
    const Case cases[] = {
        // Inside group 7 an employee's key is the group, "2" (not a group) and the number.
        {source("SR"), 0, true, group7, "12", seek(group7 + "2    12")},
        {source("TAB"), 0, true, group7, "12", seek(group7 + "2    12")},
        {source("PSR"), 1, true, group7, "иванов", seek(group7 + "2ИВАНОВ")},
        // SR_5 and SR_2 keep ten letters of the surname.
        {source("SR"), 1, true, group7, "Петропавлова", seek(group7 + "2ПЕТРОПАВЛО")},
        {source("SR"), 1, false, {}, "Петропавлова", seek("ПЕТРОПАВЛО")},
        // Flat view seeks every row: the group's scope goes.
        {source("SR"), 0, false, group7, " 12 ", seek("    12", true)},
        {source("SR"), 0, false, {}, "12", seek("    12")},
        {source("JUR3"), 0, false, {}, "12", seek("    12")},
        {source("JUR3"), 1, false, {}, "пет", walk(Way::Prefix, "FIO", "ПЕТ")},
        {source("VOP"), 0, false, {}, "5", seek("  5")},
        {source("VOP"), 1, false, {}, "окл", seek("ОКЛ")},
        {source("ZAR"), 0, false, {}, "12", seek("    12")},
        {source("ZAR"), 1, false, {}, "ив", seek("ИВ")},
        {source("ZAR"), 2, false, {}, "3", seek("  3")},
        {source("ZAR"), 3, false, {}, "120", seek("120")},
        {source("ZAR", true), 0, false, "   51", "12", seek("   51    12")},
        {source("ZAR", true), 1, false, "   51", "ив", seek("   51ИВ")},
        {source("ZAR", true), 2, false, "   51", "3", {}},
        {source("ZARVED", true), 0, false, "202601   51", "12", seek("202601   51    12")},
        {source("ARC"), 0, false, {}, "12", seek("202511    12")},
        {source("VED"), 0, false, {}, "касса", walk(Way::Prefix, "IDDOC", "КАССА")},
        {source("VED"),
         1,
         false,
         {},
         "15.12.2025",
         walk(Way::NotBeforeDate, "DATDOC", "15.12.2025")},
        {source("VED"), 2, false, {}, "51", walk(Way::NotBelowNumber, "NP", "51")},
        {source("VED"), 3, false, {}, "зар", walk(Way::Prefix, "NAME", "ЗАР")},
        {orders, 0, false, {}, "20251201", seek("20251201")},
        {orders, 2, false, {}, "12", seek("    12")},
        {orders, 3, false, {}, "пет", seek("ПЕТ")},
        {employeeOrders, 0, false, {}, "12", {}},
        {source("SR"), 0, true, group7, "   ", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source.listKind.toStdString() + " key " + std::to_string(c.key) + " " +
                     c.typed);
        // The typed text holds Cyrillic in UTF-8; fromLatin1 would turn each letter into two wrong
        // characters.
        const FindPlan p =
            lists::PlanFind(c.source, c.key, c.groupView, c.scope, QString::fromUtf8(c.typed));
        // Compared as int so that a failure prints plain numbers.
        EXPECT_EQ(int(p.way), int(c.expected.way));
        EXPECT_EQ(p.key, c.expected.key);
        EXPECT_EQ(p.field, c.expected.field);
        EXPECT_EQ(p.text, c.expected.text);
        EXPECT_EQ(p.dropScope, c.expected.dropScope);
    }
}

TEST(FindPlanTest, NumberKeysTakeOnlyDigitsUpToTheirWidth)
{
    const struct
    {
        lists::ListSource source;
        int key;
        // The width comes first, then whether only digits are taken; a default-built limit
        // restricts nothing.
        FindLimit limit;
    } cases[] = {
        {source("SR"), 0, {6, true}},
        {source("SR"), 1, {}},
        {source("TAB"), 0, {6, true}},
        {source("VOP"), 0, {3, true}},
        {source("VOP"), 1, {}},
        {source("ZAR"), 0, {6, true}},
        {source("ZAR"), 2, {3, true}},
        {source("ZAR"), 3, {}},
        {source("ZAR", true), 0, {6, true}},
        {source("JUR2"), 0, {6, true}},
        {source("JUR2"), 1, {}},
        {source("KADRS"), 2, {}},
        {source("VED"), 2, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lists::FindEditLimit(c.source, c.key), c.limit)
            << c.source.listKind.toStdString() << " key " << c.key;
}

// By number the employees run 11 (group 8), 12 and 13 (group 7), 14 (group 8), 20 (root).
// Neighbours in the flat order thus often belong to different groups, and a find that leaves its
// group lands on a visibly wrong number.
class FindRecordTest : public ListTest
{
protected:
    void SetUp() override
    {
        // Groups 7 and 8 at the root; employees in both and at the root.
        const auto person = [](const char *tn, const char *fam, const char *parent) {
            return Row{{"TN", tn}, {"FAM", fam}, {"PARENT", parent}, {"IS_FOLDER", "0"}};
        };
        const auto group = [](const char *cod) {
            return Row{{"COD", cod}, {"FAM", "Группа"}, {"PARENT", "0"}, {"IS_FOLDER", "1"}};
        };
        append("SPRRAB", {group("7"), group("8"), person("12", "Андреев", "7"),
                          person("11", "Борисов", "8"), person("14", "Петропавлова", "8"),
                          person("13", "Рыбаков", "7"), person("20", "Сидоров", "0")});
        // Has to follow the append, so that the tags the finds go through cover these rows.
        indexAll();
    }
    static QString tnOf(lists::ListModel &m, int row)
    {
        // A negative row means nothing was found and must not reach recNoAt; it becomes the empty
        // string that the cases use for "none".
        return row < 0 ? QString() : m.recordText(m.recNoAt(row), "TN").trimmed();
    }
};

TEST_F(FindRecordTest, GroupViewFindsInsideTheGroupAndFlatViewAnywhere)
{
    const struct
    {
        int group; // the group shown (group view), or the group the flat view was left in
        bool groupView;
        int key;
        const char *typed;
        const char *filter;
        const char *expected; // the personnel number found, empty: none (the list stays)
    } cases[] = {
        {7, true, 0, "12", "", "12"},
        {8, true, 0, "12", "", "14"}, // the next one of the group, never group 7's
        {7, true, 0, "99", "", ""},
        {8, true, 1, "петропавлова", "", "14"},
        {7, false, 0, "11", "", "11"},
        {7, false, 1, "Петропавлова", "", "14"}, // twelve letters, ten in the key
        {0, false, 0, "12", "TN<>12", "13"},     // a hidden row: the next visible one
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.groupView ? " in group " : " flat from ") +
                     std::to_string(c.group));
        // A fresh model for each case, so no order, scope or filter carries over from the one
        // before.
        lists::ListModel m(dm, user);
        ASSERT_TRUE(m.open({"SR", {}, 0, true}));
        const QString scope = common::IntToSpaceStr(c.group, 10);
        // Equal ends limit the rows to one group. Flat cases set it too, to prove that the find
        // itself removes it: 11 belongs to group 8 but must be found from group 7.
        m.setScope(scope, scope);
        // Picks the tag that fits the key and view, as the plan's key is built for one tag. Group
        // view on key 0 needs no call and stays on the order the list opened with.
        if (!c.groupView)
            m.setOrder(c.key == 0 ? "SR_1" : "SR_2");
        else if (c.key == 1)
            m.setOrder("SR_5");
        // setFilter answers with an error text, so empty means the condition was accepted.
        ASSERT_TRUE(m.setFilter(QString::fromLatin1(c.filter)).isEmpty());
        // Taken after the scope, order and filter are set, since those may move the current record
        // themselves.
        const uint32_t before = m.currentRecNo();
        const int row =
            lists::FindRecord(m, lists::PlanFind(m.source(), c.key, c.groupView, m.scopeKey(),
                                                 QString::fromUtf8(c.typed)));
        EXPECT_EQ(tnOf(m, row), QString::fromLatin1(c.expected));
        if (row < 0) {
            EXPECT_EQ(m.currentRecNo(), before);
        } else {
            // A successful find also moves the list to the row, beyond returning it.
            EXPECT_EQ(m.currentRow(), row);
        }
        if (!c.groupView) {
            EXPECT_EQ(m.scopeKey(), QString()) << "flat view spans every row";
        }
    }
}

TEST_F(FindRecordTest, AJournalNameWrittenInSmallLettersIsFoundByItsCapitals)
{
    // Appended out of name order, so the row found depends on the JUR2 order and not on the record
    // number.
    append("JUR1", {{{"TN", "3"}, {"FIO", "Сидоров С.С."}},
                    {{"TN", "1"}, {"FIO", "Андреев А.А."}},
                    {{"TN", "2"}, {"FIO", "Петров П.П."}}});
    indexAll();
    lists::ListModel m(dm, user);
    ASSERT_TRUE(m.open({"JUR1"}));
    m.setOrder("JUR2");
    // Key 1 of a journal plans a prefix walk on FIO with "ПЕТ", which has to match "Петров"
    // whatever the case of its letters.
    const int row =
        lists::FindRecord(m, lists::PlanFind(m.source(), 1, false, {}, QStringLiteral("пет")));
    ASSERT_GE(row, 0);
    EXPECT_EQ(m.recordText(m.recNoAt(row), "FIO").trimmed(), "Петров П.П.");
    // The seek the key would make finds nothing among names not in capitals.
    EXPECT_NE(m.seek(QStringLiteral("ПЕТ"), false), row);
}

TEST_F(ListTest, MenuFiltersTakeTheKindsOwnOfferedRowsInOrder)
{
    // "ZARVED" begins with "ZAR", so this row would show up in the first list if kinds were
    // matched by prefix. The second row has the right kind but FFIL false, and must stay out.
    append(
        "SELECT",
        {{{"ID", "ZARVED"}, {"NPP", "1"}, {"NAME", "Ведомость"}, {"EVAL", "NP=5"}, {"FFIL", "T"}},
         {{"ID", "ZAR"}, {"NPP", "6"}, {"NAME", "Скрытый"}, {"EVAL", "NP=1"}, {"FFIL", "F"}}});
    QStringList names;
    std::vector<int> flags;
    for (const data::MenuFilter &f : data::MenuFilters(dm, QStringLiteral("ZAR"))) {
        names << f.name;
        flags.push_back(f.flag);
        EXPECT_GT(f.recNo, 0u);
    }
    EXPECT_EQ(names, QStringList({"Основной расчет", "Другие алгоритмы", "Введенные вручную",
                                  "Строки ведомостей", "Ненулевые суммы"}));
    EXPECT_EQ(flags, std::vector<int>({1, 1, 1, 1, 0}));
    const auto zarved = data::MenuFilters(dm, QStringLiteral("ZARVED"));
    // Stops the test here if the row is missing, as the next checks index element 0.
    ASSERT_EQ(zarved.size(), 1u);
    EXPECT_EQ(zarved[0].name, "Ведомость");
    EXPECT_EQ(data::FilterCondition(dm, zarved[0].recNo), QStringLiteral("NP=5"));
    EXPECT_TRUE(data::MenuFilters(dm, QStringLiteral("JUR1")).empty());
    // Has to come before the lookup of 9999, which adds a message: a kind without filters is no
    // error, an unknown record is.
    EXPECT_TRUE(messenger.messages.empty());

    EXPECT_EQ(data::FilterCondition(dm, 9999), std::nullopt);
    ASSERT_EQ(messenger.messages.size(), 1u);
    EXPECT_TRUE(messenger.messages[0].text.contains("9999"));
}

TEST_F(ListTest, ReportMenuOffersTheOperatorsEmployeeDocuments)
{
    const auto row = [](const char *npp, const char *idOt, const char *name, const char *self,
                        const char *acc, const char *idMenu) {
        return Row{{"ID", "OT"},        {"NPP", npp}, {"ID_OT", idOt},   {"NAMEOT", name},
                   {"SELF_MENU", self}, {"ACC", acc}, {"IDMENU", idMenu}};
    };
    // The shipped pay sheet is OT row 4.
    append("MASSOT",
           {row("10", "DOC", "Справка о доходах", "T", "", "0"),
            row("0", "DOC", "-", "T", "", "0"), // would lead the menu
            row("5", "DOC", "Справка в банк", "T", "", "3"), row("6", "RAS", "-", "T", "", "0"),
            row("7", "RAS", "Начислить премию", "T", "1100", "0"),
            row("8", "DOC", "Не в меню", "F", "", "0"), row("9", "SR", "Свод", "T", "", "0")});
    const auto captions = [this](const char *level) {
        data::UserInfo u;
        u.UserLevel = QString::fromLatin1(level);
        QStringList out;
        for (const lists::ReportMenuItem &i : lists::ReportMenuItems(dm, u)) {
            out << i.caption;
            // Record number 0 is what marks a separator, so a real document always carries its own
            // number.
            EXPECT_EQ(i.separator, i.recNo == 0);
        }
        return out;
    };
    // In NPP order: 0 is a leading separator and goes, 4 is the pay sheet, 5 has IDMENU 3 and
    // goes, 6 is the separator, 7 stays, 8 has SELF_MENU false, 9 is of ID_OT "SR", and 10 comes
    // last although it was appended first.
    EXPECT_EQ(captions("0"),
              QStringList({"Расчетный листок", "-", "Начислить премию", "Справка о доходах"}));
    // ACC "1100" lets level 0 in and keeps level 3 out; rows with an empty ACC are shown to both.
    // The separator stays, as it still has a document on each side.
    EXPECT_EQ(captions("3"), QStringList({"Расчетный листок", "-", "Справка о доходах"}));
    EXPECT_TRUE(messenger.messages.empty());
}

} // namespace
} // namespace liststest
