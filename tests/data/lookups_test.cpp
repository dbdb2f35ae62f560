// Look-ups: payment types, employees, reference books, captions and titles, with what each
// leaves behind on the shared table objects.
#include "services_fixture.h"

#include "data/lookups.h"

#include <functional>

namespace {

using namespace datatest;

class LookupsTest : public ServicesTest
{
protected:
    void addBooks()
    {
        add("SPRONE", {{"ID", "DOLJ"}, {"NPP", "5"}, {"NAME", "Бухгалтер"}});
        add("SPRONE", {{"ID", "NC"}, {"NPP", "3"}, {"NAME", "Бухгалтерия"}});
        add("SPRONE", {{"ID", "NC"}, {"NPP", "5"}, {"NAME", "Склад"}});
        add("SPRONE", {{"ID", "ZT"}, {"CODC", "50"}, {"NAME", "Пятьдесят"}});
        add("SPRONE", {{"ID", "ZT"}, {"CODC", "51"}, {"NAME", "Пятьдесят один"}});
    }
};

TEST_F(LookupsTest, PaymentTypeNames)
{
    struct Case
    {
        int vop;
        bool flag;
        const char *name;
    };
    const Case cases[] = {
        {110, false, "Оклад по дням"},
        {0, true, ""},
        {999, true, "ВОП=999, нет в справочнике"},
        {999, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.vop);
        dm.SoftSeek(true);
        EXPECT_EQ(data::NameVOP(dm, c.vop, c.flag), QString::fromUtf8(c.name));
        if (c.vop != 0) {
            EXPECT_FALSE(env.settings().softSeek) << "NameVOP leaves soft seek off";
        }
    }
}

TEST_F(LookupsTest, PaymentTypePropertiesLeaveSprvopOnTheType)
{
    EXPECT_TRUE(data::GetProp(dm, 110, "PPK"));
    EXPECT_EQ(field(dm.TableVOP, "VOP"), "110");
    EXPECT_FALSE(data::GetProp(dm, 100, "PPK"));
    EXPECT_TRUE(data::GetProp(dm, 100, " p13 ")) << "field names without regard to case";
    EXPECT_FALSE(data::GetProp(dm, 999, "PVP"));
    EXPECT_FALSE(data::GetProp(dm, 110, "NOSUCH"));
    EXPECT_FALSE(data::GetProp(dm, 110, "NAMEO")) << "only logical fields are properties";
    EXPECT_TRUE(data::FindVop(dm, 302));
    EXPECT_EQ(field(dm.TableVOP, "NAMEO"), "НДФЛ");
    EXPECT_FALSE(data::FindVop(dm, 303));
    EXPECT_TRUE(errors().empty());
}

// A table that cannot be sought by the tag a look-up needs (here another cursor of this process
// holds the file, whose index is gone, without one, so the opener cannot give the tag) is no
// answer: the
// look-up says so and never walks the table in record order, where rows that are there would be
// reported missing ("ВОП=110, нет в справочнике").
TEST_F(LookupsTest, ALookUpThatCannotSeekByItsTagSaysSoAndAnswersNothing)
{
    addBooks();
    const struct
    {
        const char *table;
        data::TableObject *object;
        std::function<QString()> lookUp;
        const char *answer; // when the table can be sought
    } cases[] = {
        {"SPRVOP", &dm.TableVOP, [&] { return data::NameVOP(dm, 110, true); }, "Оклад по дням"},
        {"SPRVOP", &dm.TableVOP,
         [&] { return data::GetProp(dm, 110, "PVP") ? QStringLiteral("да") : QString(); }, "да"},
        {"SPRONE", &dm.TableOne, [&] { return data::NameNc(dm, 5); }, "Склад"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        dm.CloseTable(*c.object);
        fs::remove(file(std::string("DBF/") + c.table + ".cdx"));
        messenger.messages.clear();
        {
            xbase::OpenOptions unindexed;
            unindexed.path = file(std::string("DBF/") + c.table).string();
            unindexed.openIndex = false;
            const auto holder = env.open(unindexed);
            EXPECT_EQ(c.lookUp(), QString());
            ASSERT_EQ(errors().size(), 1u);
            EXPECT_TRUE(errors()[0].contains(QString::fromLatin1(c.table)))
                << errors()[0].toStdString();
            EXPECT_FALSE(c.object->isOpen()) << "not left open in record order";
        }
        messenger.messages.clear();
        EXPECT_EQ(c.lookUp(), QString::fromUtf8(c.answer));
        EXPECT_TRUE(errors().empty());
    }
}

// An index that lost a tag of its table's list (as another program may leave it) is damage:
// the opener rebuilds it, and the look-up answers from the tag it needs.
TEST_F(LookupsTest, AnIndexThatLostTheLookUpsTagIsRebuiltFirst)
{
    addBooks();
    const struct
    {
        const char *table;
        std::vector<std::pair<std::string, std::string>> leftTags; // the index without the tag
        std::function<QString()> lookUp;
        const char *answer;
    } cases[] = {
        {"SPRVOP",
         {{"SVOP_2", "upper(NAMEO)"}},
         [&] { return data::NameVOP(dm, 110, true); },
         "Оклад по дням"},
        {"SPRVOP",
         {{"SVOP_2", "upper(NAMEO)"}},
         [&] { return data::GetProp(dm, 110, "PVP") ? QStringLiteral("да") : QString(); },
         "да"},
        {"SPRONE", {{"ONE_2", "ID+CODC"}}, [&] { return data::NameNc(dm, 5); }, "Склад"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        dm.CloseAllFiles();
        makeIndex(std::string("DBF/") + c.table + ".dbf", c.leftTags);
        messenger.messages.clear();
        EXPECT_EQ(c.lookUp(), QString::fromUtf8(c.answer));
        EXPECT_TRUE(errors().empty()) << (errors().empty() ? "" : errors()[0].toStdString());
    }
}

TEST_F(LookupsTest, FullNamesOfTheCurrentRow)
{
    add("SPRRAB", {{"TN", "1"}, {"FAM", "ИВАНОВ"}});
    add("SPRRAB",
        {{"TN", "2"}, {"FAM", "петров-водкин"}, {"IMIA", "кузьма"}, {"OTCH", "сергеевич"}});
    standOnEmployee(1);
    EXPECT_EQ(data::pFio(dm, 0), "ИВАНОВ  ");
    EXPECT_EQ(data::pFio(dm, 1), "Иванов");
    standOnEmployee(2);
    EXPECT_EQ(data::pFio(dm, 0), "петров-водкин кузьма сергеевич");
    EXPECT_EQ(data::pFio(dm, 1), "Петров-Водкин Кузьма Сергеевич");
}

TEST_F(LookupsTest, NameFioMovesTheEmployeeTable)
{
    add("SPRRAB", {{"TN", "17"}, {"FAM", "СИДОРОВ"}, {"IMIA", "ПЁТР"}, {"OTCH", "ИВАНОВИЧ"}});
    add("SPRRAB", {{"TN", "18"}, {"FAM", "КОЗЛОВ"}});
    standOnEmployee(18);
    dm.SoftSeek(true);
    EXPECT_EQ(data::NameFio(dm, 17), "Сидоров Пётр Иванович");
    EXPECT_EQ(field(dm.TableSR, "TN"), "17") << "callers read further fields of TableSR";
    EXPECT_FALSE(env.settings().softSeek);
    EXPECT_EQ(data::NameFio(dm, 19), "");
    EXPECT_TRUE(dm.TableSR->eof());
    EXPECT_TRUE(data::FindSR(dm, 18));
    EXPECT_EQ(field(dm.TableSR, "FAM"), "КОЗЛОВ");
    EXPECT_FALSE(data::FindSR(dm, 0));
}

TEST_F(LookupsTest, KeysOfTheCurrentEmployee)
{
    add("SPRRAB", {{"TN", "17"}});
    add("ARCHIV", {{"TN", "17"}, {"MES", "200412"}});
    standOnEmployee(17);
    open(dm.TableARC, "ARCHIV", "ARC_1");
    dm.TableARC->goTop();
    EXPECT_EQ(data::RetKey(dm, 0), "    17");
    EXPECT_EQ(data::RetKey(dm, 1), "    17200503");
    EXPECT_EQ(data::RetKey(dm, 2), "    17200412");
}

TEST_F(LookupsTest, PositionAndDepartmentNames)
{
    addBooks();
    add("SPRRAB", {{"TN", "1"}, {"NC", "3"}, {"DOLJ", "5"}});
    standOnEmployee(1);
    EXPECT_EQ(data::NameDolj(dm, 5), "Бухгалтер");
    EXPECT_EQ(data::NameDolj(dm, 0), "Бухгалтер") << "0 takes the current employee's position";
    EXPECT_EQ(data::NameNc(dm, 0), "Бухгалтерия");
    EXPECT_EQ(field(dm.TableOne, "NAME"), "Бухгалтерия") << "SPRONE stays on the row";
    EXPECT_EQ(data::NameNc(dm, 5), "Склад");
    EXPECT_EQ(data::NameNc(dm, 4), "");
    EXPECT_EQ(data::NameDolj(dm, 3), "") << "a code of another book";
}

TEST_F(LookupsTest, CostCodeNamesMatchTheStartOfTheCode)
{
    addBooks();
    EXPECT_EQ(data::NameSPZ(dm, "5"), "Пятьдесят") << "the first code starting with 5";
    add("SPRONE", {{"ID", "ZT"}, {"CODC", "5"}, {"NAME", "Пять"}});
    EXPECT_EQ(data::NameSPZ(dm, "5"), "Пять") << "the code itself when it exists";
    EXPECT_EQ(data::NameSPZ(dm, "51"), "Пятьдесят один");
    EXPECT_EQ(data::NameSPZ(dm, "6"), "");
    EXPECT_EQ(data::NameSPZ(dm, "  "), "") << "a blank code names nothing";
}

TEST_F(LookupsTest, NameSpravSeeksTheTenCharacterRowNumberOnOne1)
{
    addBooks();
    open(dm.TableOne, "SPRONE", "ONE_2");
    dm.SoftSeek(true);
    // Rows are keyed by str(NPP,10): a three-character number never matched, and whatever tag
    // TableOne had decided what was sought.
    EXPECT_EQ(data::NameSprav(dm, "NC", 3), "Бухгалтерия");
    EXPECT_FALSE(env.settings().softSeek);
    EXPECT_EQ(data::NameSprav(dm, "NC", 4), "");
    dm.CloseTable(dm.TableOne);
    EXPECT_EQ(data::NameSprav(dm, "NC", 3), "") << "SPRONE closed";
}

TEST_F(LookupsTest, NameSpravCKeepsTheOutTextWhenNothingIsFound)
{
    addBooks();
    open(dm.TableOne, "SPRONE", "ONE_1");
    QString out = "прежнее";
    data::NameSpravC(dm, "ZT", "50", out);
    EXPECT_EQ(out, "Пятьдесят");
    data::NameSpravC(dm, "ZT", "52", out);
    EXPECT_EQ(out, "Пятьдесят");
    data::NameSpravC(dm, "ZT", "", out);
    EXPECT_EQ(out, "Пятьдесят");
}

TEST_F(LookupsTest, FindSprOneLeavesTheJournalRowAlone)
{
    open(dm.TableSys, "SYSFILE", "");
    dm.TableSys->goTo(9);
    struct Case
    {
        const char *book;
        int recno;
    };
    const Case cases[] = {{"ZT", 7}, {"NC", 5}, {"Z", 0}, {"zt", 0}, {"Z\"T", 0}, {"", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.book);
        EXPECT_EQ(data::FindSprOne(dm, QString::fromUtf8(c.book)), c.recno);
    }
    ASSERT_TRUE(dm.TableSys.isOpen());
    EXPECT_EQ(dm.TableSys->recno(), 9u);
    EXPECT_TRUE(errors().empty());
}

TEST_F(LookupsTest, CaptionsOfConfiguredFields)
{
    appendRow("DBF/STRUC.dbf",
              {{"FILE_COD", "TST"}, {"FIELD_NAME", "TN2"}, {"FIELD_MSG", "Второй"}});
    EXPECT_EQ(data::GetCaption(dm, "SR", "FAM"), "Фамилия");
    EXPECT_EQ(field(dm.TableSRC, "FIELD_NAME"), "FAM") << "STRUC stays on the row";
    EXPECT_EQ(data::GetCaption(dm, "KADRS", "NUMP"), "Номер приказа");
    EXPECT_EQ(data::GetCaption(dm, "SR", "NOSUCH"), "");
    // A field whose name another field's begins with is not taken for it.
    EXPECT_EQ(data::GetCaption(dm, "TST", "TN2"), "Второй");
    EXPECT_EQ(data::GetCaption(dm, "TST", "TN"), "");
}

TEST_F(LookupsTest, OrderTitlesAndRefusals)
{
    EXPECT_EQ(data::NameOrder("ПРИЕМ"), "Приказ о приеме на работу");
    EXPECT_EQ(data::NameOrder("УВОЛЬНЕНИЕ"), "Приказ об увольнениии");
    EXPECT_EQ(data::NameOrder("ПО ПРЕДПРИЯТИЮ"), "Приказ по предприятию");
    EXPECT_EQ(data::NameOrder("ШТАТ"), "Изменения в штатном расписании");
    EXPECT_EQ(data::NameOrder("прием"), "");
    EXPECT_EQ(data::RetMsg(1), "Нельзя удалять документ, расчитанный\rпосредством функции "
                               "\"Основной расчет зарплаты\"!!!\rЭта сумма расчитывается "
                               "автоматически.");
    EXPECT_TRUE(data::RetMsg(2).startsWith("Нельзя корректировать документ, расчитанный\r"));
    EXPECT_EQ(data::RetMsg(3), "");
}

TEST_F(LookupsTest, ListTitles)
{
    open(dm.TableSys, "SYSFILE", "");
    dm.TableSys->goTo(9);
    struct Case
    {
        const char *kind;
        const char *title;
    };
    const Case cases[] = {
        {"SR", "Список сотрудников"},
        {"ZAR", "Журнал начислений расчетного месяца"},
        {"ARC", "Журнал начислений за "},
        {"JUR1", "Журнал \"Больничные листы\""},
        {"KADRS", "Кадровые приказы"},
        {"VED", "Ведомости по заработной плате"},
        {"sr", "как было"},
        {"ZARVED", "как было"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        QString out = "как было";
        data::GetName(dm, c.kind, out);
        EXPECT_EQ(out, QString::fromUtf8(c.title));
    }
}

TEST(ChangeSubstr, PairsOfTheFieldBookMap)
{
    struct Case
    {
        const char *field;
        const char *map;
        const char *book;
    };
    const Case cases[] = {
        {"NC1", "DOLJ1,DOLJ;NC1,NC;", "NC"},  {"DOLJ1", "DOLJ1,DOLJ;NC1,NC;", "DOLJ"},
        {"NC2", "DOLJ1,DOLJ;NC1,NC;", "NC2"}, {"nc1", "DOLJ1,DOLJ;NC1,NC;", "nc1"},
        {"NC1", "DOLJ1,DOLJ;NC1,NC", "NC1"},  {"NC1", "", "NC1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " in " + c.map);
        EXPECT_EQ(data::ChangeSubstr(c.field, c.map), QString::fromUtf8(c.book));
    }
}

} // namespace
