// The report and algorithm list without widgets, on small MASSOT tables made by the tests: the
// conditions and rows per kind, level and "Только головное меню", the numbers and defaults of
// new rows, copies with their own memos, the refusals of Delete, moves, and what two
// workstations or a table that cannot be written do to them.
#include "../base_fixture.h"
#include "list_fixture.h"

#include "reports/definitions/definition_record.h"
#include "reports/definitions/text_formats.h"
#include "reports/list/definition_list.h"
#include "reports/list/list_rules.h"
#include "reports/list/new_row_form.h"

#include "xbase/table.h"

#include <gtest/gtest.h>

#include <set>

using namespace reports;
namespace fs = std::filesystem;
using common::DialogResult;
using common::MessageKind;

namespace {

using reportstest::massotRow;

class DefinitionListTest : public reportstest::ReportsBaseTest
{
protected:
    int add(const ReportDefinition &d)
    {
        const int recNo = AppendDefinition(dm, d);
        EXPECT_GT(recNo, 0);
        return recNo;
    }
    // Reports: a group "Кадры" (10) with an "SPI" and an "SR" report, a group "Пустая" (11), two
    // top-level reports, a separator, and an algorithm that no report list shows.
    void addReports()
    {
        add(massotRow("OT", "SR", 1, 1, QStringLiteral("Список")));
        add(massotRow("OT", "GRU", 10, 2, QStringLiteral("Кадры")));
        add(massotRow("OT", "SPI", 3, 3, QStringLiteral("Штат"), 10));
        add(massotRow("OT", "SR", 4, 4, QStringLiteral("Стаж"), 10));
        add(massotRow("OT", "DOC", 5, 5, QStringLiteral("-")));
        add(massotRow("OT", "SUM", 6, 6, QStringLiteral("Свод")));
        add(massotRow("OT", "GRU", 11, 7, QStringLiteral("Пустая")));
        add(massotRow("RAS", "SR", 40, 1, QStringLiteral("Аванс")));
    }
    std::unique_ptr<DefinitionList> open(const char *kind)
    {
        auto list = std::make_unique<DefinitionList>(dm, messenger, QString::fromLatin1(kind));
        EXPECT_TRUE(list->Load());
        return list;
    }
    static QStringList names(const DefinitionList &list)
    {
        QStringList out;
        for (const ListRow &r : list.rows())
            out << r.NAMEOT;
        return out;
    }
    static void select(DefinitionList &list, const QString &name)
    {
        const int i = reportstest::rowNamed(list, name);
        ASSERT_GE(i, 0) << "no row " << name.toStdString();
        list.setCurrent(i);
    }
    ReportDefinition load(int recNo)
    {
        std::optional<ReportDefinition> d = LoadDefinition(dm, recNo);
        EXPECT_TRUE(d);
        return d.value_or(ReportDefinition{});
    }
    std::vector<QString> errors() const { return messenger.texts(MessageKind::Error); }
};

TEST(DefinitionListRules, ConditionsPerKindLevelAndMainMenu)
{
    const QString reportKinds = QStringLiteral(
        "ID_OT=\"SR \" .or. ID_OT=\"RAS\" .or. ID_OT=\"DOC\" .or. ID_OT=\"SUM\" .or. "
        "ID_OT=\"SRS\" .or. ID_OT=\"SPI\"");
    struct Case
    {
        bool reports;
        qint64 group;
        bool mainMenu;
        QString expected;
    } cases[] = {
        {true, 0, false, "(ID=\"OT\") and (" + reportKinds + " .or. ID_OT=\"GRU\") and (ID_GR=0)"},
        {true, 7, false,
         "(ID=\"OT\") and (" + reportKinds +
             " .or. ID_OT=\"III\") and (ID_GR=7 .or. ID_OT=\"III\" )"},
        {false, 0, false, "(ID=\"RAS\") and (ID_GR=0)"},
        {false, 12, true, "(ID=\"RAS\") and (ID_GR=12 .or. ID_OT=\"III\" ) and (Main_Menu) "},
        {true, 0, true,
         "(ID=\"OT\") and (" + reportKinds + " .or. ID_OT=\"GRU\") and (ID_GR=0) and (Main_Menu) "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ListFilter(c.reports, c.group, c.mainMenu), c.expected);
}

TEST(DefinitionListRules, TypeTextsAndButtonStates)
{
    struct Case
    {
        const char *family, *kind, *name, *type;
        ButtonStates buttons; // with the editor registered
    } cases[] = {
        {"OT", "SR", "Список", "Список работников", {true, true, true, true, true}},
        {"OT", "RAS", "Ведомость", "Расчетная ведомость", {true, true, true, true, true}},
        {"OT", "DOC", "Бланк", "Текстовый бланк", {true, true, true, true, true}},
        {"OT", "SUM", "Свод", "Свод данных", {true, true, true, true, true}},
        {"OT", "SRS", "Расчеты", "Список расчетов", {true, true, true, true, true}},
        {"OT", "SPI", "Штат", "", {true, true, true, true, true}},
        {"RAS", "", "Аванс", "Алгоритм", {true, true, true, true, true}},
        {"RAS", "SR", "Расчет", "Список работников", {true, true, true, true, true}},
        {"OT", "GRU", "Кадры", "Группа", {false, true, true, true, true}},
        {"OT",
         "DOC",
         "-",
         "--------------------------------------",
         {false, false, true, true, true}},
        {"OT", "III", "..", "", {false, false, false, false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListRow r;
        r.ID = QString::fromLatin1(c.family);
        r.ID_OT = QString::fromLatin1(c.kind);
        r.NAMEOT = QString::fromUtf8(c.name);
        EXPECT_EQ(RowTypeText(r), QString::fromUtf8(c.type));
        EXPECT_EQ(ButtonStatesFor(&r, true), c.buttons);
        // Without an editor a definition does not open; a group opens its own dialog.
        ButtonStates without = c.buttons;
        without.open = c.buttons.open && IsGroupRow(r);
        EXPECT_EQ(ButtonStatesFor(&r, false), without);
    }
    EXPECT_EQ(ButtonStatesFor(nullptr, true), ButtonStates{});
}

TEST(DefinitionListRules, DefaultColumnsOfEveryKindReadBackAsWritten)
{
    struct Column
    {
        const char *name, *type;
        int len, dec;
        const char *formula;
        int format = 0, sort = 0, sum = 0, sumReport = 0, align = -1, keyGroup = 0;
    };
    const char *fio = "allt(SR.FAM)+\" \"+allt(SR.IMIA)+\" \"+allt(SR.OTCH)";
    const std::vector<std::pair<const char *, std::vector<Column>>> kinds = {
        {"SRS",
         {{"N", "N", 6, 0, "NPP"},
          {"Таб", "N", 6, 0, "SR.TN"},
          {"ФамИмяОтч", "C", 40, 0, fio, 3},
          {"Воп", "N", 3, 0, "ZAR.VOP", 0, 1},
          {"Имя ВОП", "C", 20, 0, "ИмяВоп(ZAR.VOP)", 0, 1},
          {"Дн", "N", 3, 0, "ZAR.DEN"},
          {"Час", "N", 6, 2, "ZAR.CHAS"},
          {"Сумма", "N", 9, 2, "ZAR.SM", 0, 1, 1, 1}}},
        {"SUM",
         {{"N", "N", 6, 0, "NPP"},
          {"Отд", "C", 5, 0, "str(SR.NC,5)", 0, 1, 0, 0, 1, 1},
          {"Наименование", "C", 25, 0, "=ИмяПодр(SR.NC)", 0, 1}}},
        {"SR",
         {{"N", "N", 6, 0, "NPP"},
          {"Таб", "N", 6, 0, "SR.TN"},
          {"Отд", "N", 3, 0, "SR.NC"},
          {"ФамИмяОтч", "C", 40, 0, fio, 3}}},
        {"DOC", {{"НаимОрг", "C", 50, 0, "ZSETUP.NAME_OR"}}},
        {"", {}},
        {"SPI", {}},
    };
    for (const auto &[kind, expected] : kinds) {
        SCOPED_TRACE(kind);
        const QString text = DefaultColumnText(QString::fromLatin1(kind));
        EXPECT_EQ(text.isEmpty(), expected.empty());
        const ColumnDefs read = LoadColumnDefs(text);
        EXPECT_TRUE(read.badNumbers.empty());
        ASSERT_EQ(read.columns.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const TInfoColumn &c = read.columns[i];
            const Column &e = expected[i];
            EXPECT_EQ(c.Name, QString::fromUtf8(e.name));
            EXPECT_EQ(c.Type, QString::fromLatin1(e.type));
            EXPECT_EQ(c.Len, e.len);
            EXPECT_EQ(c.Dec, e.dec);
            EXPECT_EQ(c.Formula, QString::fromUtf8(e.formula));
            EXPECT_EQ(std::tuple(c.Format, c.Sort, c.Sum, c.SumReport, c.Align, c.KeyGroup),
                      std::tuple(e.format, e.sort, e.sum, e.sumReport, e.align, e.keyGroup));
        }
    }
}

TEST_F(DefinitionListTest, ShowsTheRowsOfItsKindLevelAndMenuChoice)
{
    addReports();
    auto reports = open("ot");
    EXPECT_EQ(reports->caption(), QStringLiteral("Список отчетов"));
    EXPECT_EQ(names(*reports), (QStringList{"Список", "Кадры", "-", "Свод", "Пустая"}));

    // Into "Кадры": the back row first, the members; the caption names the group.
    select(*reports, QStringLiteral("Кадры"));
    EXPECT_EQ(reports->Enter(), DefinitionList::EnterOutcome::EnteredGroup);
    EXPECT_EQ(reports->caption(), QStringLiteral("Список отчетов группа \"Кадры\""));
    ASSERT_EQ(reports->rows().size(), 3u);
    EXPECT_TRUE(IsBackRow(reports->rows()[0]));
    EXPECT_EQ(names(*reports).mid(1), (QStringList{"Штат", "Стаж"}));
    EXPECT_EQ(reports->buttons(), ButtonStates{});

    // Out again, on the group it was entered from.
    EXPECT_EQ(reports->Enter(), DefinitionList::EnterOutcome::LeftGroup);
    EXPECT_EQ(reports->caption(), QStringLiteral("Список отчетов"));
    ASSERT_TRUE(reports->currentRow());
    EXPECT_EQ(reports->currentRow()->NAMEOT, QStringLiteral("Кадры"));

    // Only the rows of the main menu.
    const ListRow *svod = &reports->rows()[3];
    ReportDefinition d = load(svod->recNo);
    ReportDefinition off = d;
    off.MAIN_MENU = false;
    ASSERT_TRUE(WriteDefinition(dm, off, d));
    reports->setMainMenuOnly(true);
    EXPECT_EQ(names(*reports), (QStringList{"Список", "Кадры", "-", "Пустая"}));
    reports->setMainMenuOnly(false);
    EXPECT_EQ(reports->rows().size(), 5u);

    auto algorithms = open("ras");
    EXPECT_EQ(algorithms->caption(), QStringLiteral("Список алгоритмов"));
    EXPECT_EQ(names(*algorithms), QStringList{"Аванс"});
    EXPECT_TRUE(errors().empty());
}

TEST_F(DefinitionListTest, AStoredBackRowIsShownInEveryGroupInsteadOfTheListsOwn)
{
    addReports();
    const int back = add(massotRow("OT", "III", 0, 0, QStringLiteral("Назад")));
    auto reports = open("ot");
    EXPECT_EQ(reportstest::rowNamed(*reports, QStringLiteral("Назад")), -1); // not at the top
    for (const char *group : {"Кадры", "Пустая"}) {
        SCOPED_TRACE(group);
        select(*reports, QString::fromUtf8(group));
        ASSERT_EQ(reports->Enter(), DefinitionList::EnterOutcome::EnteredGroup);
        ASSERT_FALSE(reports->rows().empty());
        EXPECT_EQ(reports->rows()[0].recNo, back);
        EXPECT_EQ(std::count_if(reports->rows().begin(), reports->rows().end(), IsBackRow), 1);
        EXPECT_EQ(reports->Enter(), DefinitionList::EnterOutcome::LeftGroup);
    }
}

TEST_F(DefinitionListTest, NewRowsAreNumberedAfterTheLargestOfTheirFamily)
{
    auto reports = open("ot");
    // None yet: 1; then the largest of the family + 1, whatever the group and the other family.
    EXPECT_EQ(reports->nextNumber(), 1);
    addReports();
    EXPECT_EQ(reports->nextNumber(), 12);
    EXPECT_EQ(open("ras")->nextNumber(), 41);

    // Numbers beyond five digits are refused: nothing is written.
    add(massotRow("OT", "SR", kLargestDefinitionNumber, 9, QStringLiteral("Последний")));
    reports->Refresh();
    const size_t before = reports->rows().size();
    NewRowForm form(*reports);
    EXPECT_EQ(reports->AppendRow(form.request()), 0);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_TRUE(errors()[0].contains(QStringLiteral("100000"))) << errors()[0].toStdString();
    reports->Refresh();
    EXPECT_EQ(reports->rows().size(), before);
}

TEST_F(DefinitionListTest, NewRowsTakeTheDialogsDefaults)
{
    addReports();
    auto reports = open("ot");
    select(*reports, QStringLiteral("Свод"));
    NewRowForm form(*reports);
    EXPECT_EQ(form.whatItems(), (QStringList{"Группу", "Отчет", "Разделительную линию"}));
    EXPECT_EQ(form.name, QStringLiteral("Новый Отчет"));
    EXPECT_EQ(form.kind(), QStringLiteral("SR"));
    EXPECT_EQ(form.npp, 8); // after the last row shown
    EXPECT_TRUE(form.copyEnabled());

    // A report left as offered: "SR" with the "SR" columns, at the top level.
    const int recNo = reports->AppendRow(form.request());
    ASSERT_GT(recNo, 0);
    ReportDefinition d = load(recNo);
    EXPECT_EQ(
        std::tuple(d.ID, d.ID_OT, d.NAMEOT, d.NO_OT, d.NPP, d.ID_GR),
        std::tuple(QString("OT"), QString("SR"), QString("Новый Отчет"), qint64(12), qint64(8), 0));
    EXPECT_TRUE(d.MAIN_MENU);
    EXPECT_EQ(d.BORDERW, 1);
    EXPECT_EQ(d.REC, DefaultColumnText(QStringLiteral("SR")));
    ASSERT_TRUE(reports->currentRow());
    EXPECT_EQ(reports->currentRow()->recNo, recNo);

    // The other choices: a group, a separator, a report of another type, an empty name.
    struct Case
    {
        int item;
        int type; // -1: left as offered
        const char *kind;
        const char *name;
        bool nameEnabled;
    } cases[] = {
        {0, -1, "GRU", "Новая группа", true},
        {2, -1, "DOC", "-", false},
        {1, 4, "SRS", "Новый Отчет", true},
        {1, 3, "SUM", "Новый Отчет", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        select(*reports, QStringLiteral("Свод"));
        NewRowForm f(*reports);
        f.choose(c.item);
        if (c.type >= 0)
            f.setTypeIndex(c.type);
        EXPECT_EQ(f.kind(), QString::fromLatin1(c.kind));
        EXPECT_EQ(f.name, QString::fromUtf8(c.name));
        EXPECT_EQ(f.nameEnabled(), c.nameEnabled);
        EXPECT_EQ(f.copyEnabled(), c.item == 1);
        const int n = reports->AppendRow(f.request());
        ASSERT_GT(n, 0);
        EXPECT_EQ(load(n).ID_OT, QString::fromLatin1(c.kind));
        EXPECT_EQ(load(n).REC, DefaultColumnText(QString::fromLatin1(c.kind)));
    }
    NewRowForm empty(*reports);
    empty.name = QStringLiteral("  ");
    EXPECT_EQ(empty.nameRefusal(), QStringLiteral("Не указано имя Отчета или группы!!!"));

    // An algorithm: no type to choose, an empty kind and no columns.
    auto algorithms = open("ras");
    NewRowForm a(*algorithms);
    EXPECT_EQ(a.typeItems(), QStringList{"Алгоритм"});
    EXPECT_FALSE(a.typeEnabled());
    const int alg = algorithms->AppendRow(a.request());
    ASSERT_GT(alg, 0);
    ReportDefinition ad = load(alg);
    EXPECT_EQ(std::tuple(ad.ID, ad.ID_OT, ad.REC, ad.NO_OT),
              std::tuple(QString("RAS"), QString(), QString(), qint64(41)));
    EXPECT_TRUE(errors().empty());
}

TEST_F(DefinitionListTest, NewOnAnEmptyReportListMakesAReport)
{
    add(massotRow("RAS", "SR", 5, 1, QStringLiteral("Аванс")));
    auto reports = open("ot");
    ASSERT_TRUE(reports->rows().empty());
    NewRowForm form(*reports);
    EXPECT_EQ(form.npp, 0);
    EXPECT_FALSE(form.copyEnabled());
    const int recNo = reports->AppendRow(form.request());
    ASSERT_GT(recNo, 0);
    EXPECT_EQ(load(recNo).ID, QStringLiteral("OT"));
    EXPECT_EQ(load(recNo).NO_OT, 1);
    EXPECT_EQ(names(*reports), QStringList{"Новый Отчет"});
}

TEST_F(DefinitionListTest, TheGroupForNewRowsIsSetByTheLastEnter)
{
    addReports();
    auto reports = open("ot");
    select(*reports, QStringLiteral("Кадры"));
    reports->Enter();
    EXPECT_EQ(reports->groupForNew(), 10);
    NewRowForm inside(*reports);
    EXPECT_EQ(inside.whatItems(), (QStringList{"Отчет", "Разделительную линию"}));
    EXPECT_EQ(inside.request().group, 10);

    // Enter on a definition in the group opens it, and new rows go to the top level again.
    select(*reports, QStringLiteral("Стаж"));
    EXPECT_EQ(reports->Enter(), DefinitionList::EnterOutcome::OpenRow);
    EXPECT_EQ(reports->groupForNew(), 0);
    NewRowForm after(*reports);
    EXPECT_EQ(after.whatItems().front(), QStringLiteral("Группу"));
    const int recNo = reports->AppendRow(after.request());
    ASSERT_GT(recNo, 0);
    EXPECT_EQ(load(recNo).ID_GR, 0);
}

TEST_F(DefinitionListTest, ACopyHasItsOwnMemosANewNumberAndNoSystemIdentifier)
{
    ReportDefinition source = massotRow("RAS", "SR", 1, 1, QStringLiteral("Основной расчет"));
    source.ID_SYSTEM = QStringLiteral("ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ");
    source.FORMULA = QStringLiteral("x = 1\r\ny = 2");
    source.BEFOR = QStringLiteral("z = 3");
    source.PARM = QStringLiteral("Msg=\"Месяц\", Name=\"M\", Type=\"N\";");
    source.ZAG = QStringLiteral("MaskIco=\"Ico\\calc.bmp\";");
    const int sourceRec = add(source);
    auto list = open("ras");

    // Declined: nothing.
    messenger.scriptAnswer(DialogResult::No);
    EXPECT_FALSE(list->Copy());
    EXPECT_EQ(list->rows().size(), 1u);
    EXPECT_EQ(messenger.messages.back().text,
              QStringLiteral("Хотите сделать копию алгоритма \"Основной расчет\" ?"));

    messenger.scriptAnswer(DialogResult::Yes);
    ASSERT_TRUE(list->Copy());
    ASSERT_EQ(list->rows().size(), 2u);
    const int copyRec = list->currentRow()->recNo;
    ASSERT_NE(copyRec, sourceRec);
    ReportDefinition copy = load(copyRec);
    EXPECT_EQ(copy.NO_OT, 2);
    EXPECT_TRUE(copy.ID_SYSTEM.isEmpty());
    ReportDefinition expected = load(sourceRec);
    expected.recNo = copyRec;
    expected.NO_OT = 2;
    expected.ID_SYSTEM.clear();
    EXPECT_EQ(copy, expected);

    // Each row has its own memo blocks: changing the copy leaves the source.
    std::unique_ptr<xbase::Table> own = openOwn("DBF/MASSOT.dbf");
    const int formula = own->fieldIndex("FORMULA");
    own->goTo(uint32_t(sourceRec));
    const std::string sourceBlock(own->rawField(formula));
    own->goTo(uint32_t(copyRec));
    EXPECT_NE(std::string(own->rawField(formula)), sourceBlock);
    own.reset();
    ReportDefinition edited = copy;
    edited.BEFOR = QStringLiteral("z = 4");
    ASSERT_TRUE(WriteDefinition(dm, edited, copy));
    EXPECT_EQ(load(sourceRec).BEFOR, QStringLiteral("z = 3"));

    // The copy is no system row: it may be deleted; the source still may not.
    list->selectRecord(copyRec);
    messenger.scriptAnswer(DialogResult::Yes);
    EXPECT_TRUE(list->Delete());
    list->selectRecord(sourceRec);
    EXPECT_FALSE(list->Delete());
    EXPECT_EQ(errors(), std::vector<QString>{"Нельзя удалять основной расчет зарплаты"});
}

TEST_F(DefinitionListTest, NewWithTheCopyBoxCopiesTheCurrentRow)
{
    ReportDefinition source = massotRow("OT", "SUM", 3, 1, QStringLiteral("Свод"));
    source.REC = QStringLiteral("Name=\"A\", Type=\"N\", Len=\"5\";");
    source.BEFOR = QStringLiteral("a = 1");
    source.SIZE = 11;
    const int sourceRec = add(source);
    auto list = open("ot");
    NewRowForm form(*list);
    form.setCopy(true);
    EXPECT_FALSE(form.typeEnabled());
    EXPECT_EQ(form.typeIndex(), 3);
    EXPECT_EQ(form.kind(), QStringLiteral("SUM"));
    form.name = QStringLiteral("Свод 2");
    const int recNo = list->AppendRow(form.request());
    ASSERT_GT(recNo, 0);
    const ReportDefinition copy = load(recNo);
    EXPECT_EQ(
        std::tuple(copy.ID_OT, copy.NAMEOT, copy.NO_OT, copy.REC, copy.BEFOR, copy.SIZE),
        std::tuple(QString("SUM"), QString("Свод 2"), qint64(4), source.REC, source.BEFOR, 11));
    form.setCopy(false);
    EXPECT_TRUE(form.typeEnabled());
    EXPECT_EQ(load(sourceRec).NAMEOT, QStringLiteral("Свод"));
}

TEST_F(DefinitionListTest, DeleteRefusesSystemRowsAndGroupsWithMembers)
{
    addReports();
    ReportDefinition closing = massotRow("RAS", "SR", 41, 2, QStringLiteral("Завершение"));
    closing.ID_SYSTEM = QStringLiteral("завершитьмесяц");
    add(closing);
    add(massotRow("RAS", "GRU", 50, 3, QStringLiteral("Группа А")));
    add(massotRow("RAS", "SR", 51, 4, QStringLiteral("В группе"), 50));
    // A back row stored in the table, as older bases have it: shown in every group, it makes
    // no group a member of anything.
    add(massotRow("OT", "III", 0, 0, QStringLiteral("Назад")));

    struct Case
    {
        const char *kind, *name;
        DialogResult answer; // None: no question asked
        bool deleted;
        const char *text; // the error, or the question
    } cases[] = {
        {"ras", "Завершение", DialogResult::None, false,
         "Нельзя удалять процедуру завершения месяца"},
        {"ot", "Кадры", DialogResult::None, false, "Нельзя удалять группу, если она не пустая!!!"},
        {"ras", "Группа А", DialogResult::None, false,
         "Нельзя удалять группу, если она не пустая!!!"},
        {"ot", "Пустая", DialogResult::No, false,
         "Группа отчетов \"Пустая\" будет удалена!\nПодтвердите удаление !"},
        {"ot", "Пустая", DialogResult::Yes, true,
         "Группа отчетов \"Пустая\" будет удалена!\nПодтвердите удаление !"},
        {"ot", "-", DialogResult::Yes, true,
         "Разделительная линия будет удалена!\nПодтвердите удаление !"},
        {"ot", "Свод", DialogResult::Yes, true,
         "Отчет \"Свод\" будет удален!\nПодтвердите удаление !"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messenger.messages.clear();
        auto list = open(c.kind);
        const size_t before = list->rows().size();
        select(*list, QString::fromUtf8(c.name));
        if (c.answer != DialogResult::None)
            messenger.scriptAnswer(c.answer);
        EXPECT_EQ(list->Delete(), c.deleted);
        ASSERT_EQ(messenger.messages.size(), 1u);
        EXPECT_EQ(messenger.messages[0].kind,
                  c.answer == DialogResult::None ? MessageKind::Error : MessageKind::Confirm);
        EXPECT_EQ(messenger.messages[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(list->rows().size(), c.deleted ? before - 1 : before);
    }
    EXPECT_EQ(messenger.scriptedAnswersLeft(), 0);
}

TEST_F(DefinitionListTest, MovesExchangeTheNumbersOfTwoNeighbours)
{
    addReports();
    auto list = open("ot");
    auto npps = [&] {
        std::vector<qint64> out;
        for (const ListRow &r : list->rows())
            out.push_back(load(r.recNo).NPP);
        return out;
    };
    const std::vector<qint64> before = npps();
    list->setCurrent(0);
    EXPECT_FALSE(list->MoveUp()); // the first row stays
    EXPECT_EQ(npps(), before);

    EXPECT_TRUE(list->MoveDown());
    EXPECT_EQ(names(*list), (QStringList{"Кадры", "Список", "-", "Свод", "Пустая"}));
    EXPECT_EQ(list->currentRow()->NAMEOT, QStringLiteral("Список"));
    EXPECT_EQ(npps(), before);
    list->setCurrent(4);
    EXPECT_FALSE(list->MoveDown()); // the last row stays
    EXPECT_TRUE(list->MoveUp());
    EXPECT_EQ(names(*list), (QStringList{"Кадры", "Список", "-", "Пустая", "Свод"}));
    EXPECT_TRUE(errors().empty());
}

TEST_F(DefinitionListTest, AMoveOntoARowHeldElsewhereChangesNeither)
{
    addReports();
    auto list = open("ot");
    const int first = list->rows()[0].recNo;
    const int second = list->rows()[1].recNo;
    reportstest::Station station({"lock", file("DBF/MASSOT.dbf").string(), std::to_string(second)});
    ASSERT_EQ(station.answer(), "ok");
    list->setCurrent(0);
    EXPECT_FALSE(list->MoveDown());
    EXPECT_EQ(errors(), std::vector<QString>{"Запись занята другим пользователем"});
    EXPECT_EQ(load(first).NPP, 1);
    EXPECT_EQ(load(second).NPP, 2);
    EXPECT_EQ(list->currentRow()->recNo, first);
}

TEST_F(DefinitionListTest, TwoWorkstationsPressingNewGetDifferentNumbers)
{
    const std::string base = folder.path().string();
    reportstest::Station a({"append", base, "15"});
    reportstest::Station b({"append", base, "15"});
    ASSERT_EQ(a.answer(), "ok");
    ASSERT_EQ(b.answer(), "ok");
    a.tell("go");
    b.tell("go");
    std::set<std::string> numbers;
    for (reportstest::Station *s : {&a, &b})
        for (int i = 0; i < 15; ++i) {
            const std::string n = s->answer();
            ASSERT_EQ(n.rfind("error", 0), std::string::npos) << n;
            EXPECT_TRUE(numbers.insert(n).second) << "number " << n << " given twice";
        }
    EXPECT_EQ(numbers.size(), 30u);
    EXPECT_EQ(open("ot")->rows().size(), 30u);
}

TEST_F(DefinitionListTest, ATableThatCannotBeWrittenGetsAMessageAndNoRow)
{
    add(massotRow("OT", "SR", 1, 1, QStringLiteral("Список")));
    fs::permissions(file("DBF/MASSOT.dbf"),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    auto list = open("ot");
    NewRowForm form(*list);
    EXPECT_EQ(list->AppendRow(form.request()), 0);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_TRUE(errors()[0].startsWith(QStringLiteral("Не удалось добавить «Новый Отчет»")))
        << errors()[0].toStdString();
    messenger.scriptAnswer(DialogResult::Yes);
    EXPECT_FALSE(list->Copy());
    fs::permissions(file("DBF/MASSOT.dbf"), fs::perms::owner_write, fs::perm_options::add);
    std::unique_ptr<xbase::Table> own = openOwn("DBF/MASSOT.dbf");
    EXPECT_EQ(own->recCount(), 1u);
}

} // namespace
