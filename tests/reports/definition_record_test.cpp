// A MASSOT row field by field, its kinds and system identifiers, and writing it back.
#include "base_fixture.h"

#include "reports/definitions/definition_record.h"
#include "reports/definitions/report_kinds.h"

#include <algorithm>

using namespace reports;
using namespace reportstest;
using namespace Qt::StringLiterals;

namespace {

// A row with every field away from its empty value.
ReportDefinition everyField()
{
    ReportDefinition d;
    d.ID = u"OT"_s;
    d.ID_OT = u"SUM"_s;
    d.ID_GR = 4;
    d.NO_OT = 7;
    d.NPP = 12;
    d.NAMEOT = u"Свод по подразделениям"_s;
    d.USLOT = u"TN>100\r\n<CondisionInfo>\r\n<\\Condision>\r\n"_s;
    d.ZAG = u"MaskTitle=\"Sablon\\Zag.rvf\";\r\n"_s;
    d.REC = u"Name=\"Сумма\", Type=\"N\", Len=\"12\";\r\n<Formula>\r\nС=1\r\n<\\Formula>\r\n\r\n"_s;
    d.BEFOR = u"Х = 0"_s;
    d.FORMULA = u"Х = Х + 1"_s;
    d.SUM = u"Name=\"Итого\";"_s;
    d.PARM = u"Name=\"Дата\", Type=\"D\", Len=\"10\";"_s;
    d.PGM = u"старое"_s;
    d.INFO = u"Name=\"Положение\", Path=\"Sablon\\Pol.rtf\";"_s;
    d.COLOR_TL = 0xC0C0C0;
    d.COLOR_TT = 0x0000FF;
    d.COLOR_TF = 0xFFFFFF;
    d.COLOR_ML = 1;
    d.COLOR_MT = 2;
    d.COLOR_MF = 3;
    d.COLOR_IL = 4;
    d.COLOR_IT = 5;
    d.COLOR_IF = 6;
    d.COLOR_BORD = 16777215;
    d.LEFT = 20;
    d.RIGHT = 10;
    d.TOP = 15;
    d.BOTTOM = 15;
    d.STRLIST = 40;
    d.ORIENT = 1;
    d.SRIFT = u"Times New Roman"_s;
    d.SIZE = 9;
    d.ITOG = d.ITOG_BOLD = d.ITOG_CELLS = d.ITOG_ONLY = d.ITOG_LIST = d.ITOG_FORM = true;
    d.NUM_LIST = d.NUM_COLS = d.DAT_TIME = true;
    d.SAVE = 1;
    d.DAT1 = QDate(2025, 12, 1);
    d.DAT2 = QDate(2025, 12, 31);
    d.MAIN_MENU = d.SELF_MENU = d.BOLD_MENU = true;
    d.SORT = 3;
    d.DESCENT = true;
    d.FLAGD = 5;
    d.TYPEOT = 1;
    d.ROWDEL = 1;
    d.CELLPAD = 2;
    d.SRIFT_TIT = u"Arial"_s;
    d.STYLE = u"1000"_s;
    d.STYLE_TIT = u"0100"_s;
    d.SIZE_TIT = 10;
    d.SRIFT_ITOG = u"Courier New"_s;
    d.STYLE_ITOG = u"0011"_s;
    d.SIZE_ITOG = 11;
    d.BORDERW = 1;
    d.BORDERVS = 2;
    d.BORDERHS = 3;
    d.CELLVS = 4;
    d.CELLHS = 5;
    d.BORDERT = 4;
    d.AUTOLIST = true;
    d.SRIFT_MENU = u"Tahoma"_s;
    d.COLOR_MENU = 255;
    d.FON_MENU = 65280;
    d.SIZE_MENU = 12;
    d.STYLE_MENU = u"1"_s;
    d.SHOW_DATE = d.SHOW_FILTR = d.PUT_DATE = d.ARC = true;
    d.DOPSORT = u"FAM"_s;
    d.ITOG_PAGE = u"По листу"_s;
    d.ITOG_REP = u"Всего"_s;
    d.VAROT = 1;
    d.LOOKTXT = true;
    d.NAMETXT = u"TXT\\svod.txt"_s;
    d.DOSCODIR = d.HEADFIRST = d.FOOTLAST = true;
    d.STRFIRST = 30;
    d.ITOGSEP = d.SPEED = d.EDITREP = d.SHOWFILTR = d.NOWDATE = d.SHOW_ICO = true;
    d.PRIM = QByteArray("MARDIAN-RVF 1\n2\n{}\xff\x00", 21);
    d.ACC = u"110"_s;
    d.IDMENU = 1;
    d.LINEBEFOR = true;
    d.PATH_COPY = u"A:\\"_s;
    d.MONTH = true;
    d.TYPEDAT = 1;
    d.ID_SYSTEM = u"СВОД"_s;
    d.FILE = u"MANTABLE"_s;
    d.KEY_1 = d.KEY_2 = d.KEY_3 = 1;
    d.KVITOK = d.INDICNO = true;
    d.INDICCOUNT = 3;
    d.PAGESIZE = 9;
    d.PAGEHEIGHT = 297;
    d.PAGEWIDTH = 210;
    d.COD = 77;
    d.PARENT = 1234567890;
    d.IS_FOLDER = 1;
    d.NORAS = true;
    return d;
}

ReportDefinition row(const QString &family, const QString &kind, const QString &name, qint64 number)
{
    ReportDefinition d;
    d.ID = family;
    d.ID_OT = kind;
    d.NAMEOT = name;
    d.NO_OT = number;
    d.NPP = number;
    return d;
}

} // namespace

TEST(ReportDefinitionFields, TheRecordHasEveryFieldOfTheTableInItsOrder)
{
    std::vector<QString> table, record;
    for (const data::StrucDbf &f : data::ReportsFields())
        table.push_back(f.Name);
    for (const char *name : DefinitionFieldNames())
        record.push_back(QString::fromLatin1(name));
    EXPECT_EQ(record, table);
}

using ReportDefinitionTest = ReportsBaseTest;

TEST_F(ReportDefinitionTest, EveryFieldIsWrittenAndReadBack)
{
    ReportDefinition d = everyField();
    const int recNo = AppendDefinition(dm, d);
    ASSERT_EQ(recNo, 1);
    d.recNo = recNo;
    EXPECT_EQ(LoadDefinition(dm, recNo), d);
    EXPECT_EQ(dm.TableOt->recno(), 1u) << "TableOt stays on the row";
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(ReportDefinitionTest, AWriteChangesOnlyWhatTheCallerChanged)
{
    ReportDefinition d = everyField();
    d.recNo = AppendDefinition(dm, d);
    const ReportDefinition asRead = *LoadDefinition(dm, d.recNo);
    // Meanwhile the editor of another workstation renames it.
    {
        auto other = openOwn("DBF/MASSOT.dbf");
        other->goTo(1);
        other->edit();
        other->setText(other->fieldIndex("NAMEOT"), "Свод (новый)");
        other->post();
    }
    const auto fpt = sizeOf("DBF/MASSOT.fpt");
    ReportDefinition run = asRead;
    run.SORT = 1;
    run.DAT1 = QDate(2026, 1, 1);
    ASSERT_TRUE(WriteDefinition(dm, run, asRead));
    EXPECT_EQ(sizeOf("DBF/MASSOT.fpt"), fpt) << "memos that did not change get no new block";

    ReportDefinition expected = run;
    expected.NAMEOT = u"Свод (новый)"_s;
    EXPECT_EQ(LoadDefinition(dm, d.recNo), expected);
    EXPECT_TRUE(WriteDefinition(dm, run, run)) << "nothing changed: nothing to write";
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(ReportDefinitionTest, ARowHeldByAnotherWorkstationIsNotWritten)
{
    ReportDefinition d = everyField();
    d.recNo = AppendDefinition(dm, d);
    dm.CloseTable(dm.TableOt);
    Station holder({"lock", file("DBF/MASSOT.dbf").string(), "1"});
    ASSERT_EQ(holder.answer(), "ok");
    env.settings().lockWaitMs = 100;

    ReportDefinition changed = d;
    changed.FORMULA = u"Х = 2"_s;
    changed.SORT = 0;
    EXPECT_FALSE(WriteDefinition(dm, changed, d));
    EXPECT_EQ(messenger.texts(common::MessageKind::Error),
              std::vector<QString>{u"Не удалось сохранить отчет «Свод по подразделениям»: его "
                                   "сейчас изменяет другой пользователь. Ничего не записано, "
                                   "повторите позже."_s});
    EXPECT_EQ(LoadDefinition(dm, d.recNo), d);
}

TEST_F(ReportDefinitionTest, AValueThatDoesNotFitIsRefusedAndNothingWritten)
{
    ReportDefinition d = row(kFamilyReport, u"SR"_s, u"Список"_s, 1);
    d.recNo = AppendDefinition(dm, d);
    ReportDefinition changed = d;
    changed.SORT = 2;
    changed.NAMEOT = QString(101, u'я');
    EXPECT_FALSE(WriteDefinition(dm, changed, d));
    ASSERT_EQ(messenger.messages.size(), 1u);
    EXPECT_TRUE(messenger.messages[0].text.startsWith(u"Не удалось сохранить отчет «яяя"_s));
    EXPECT_TRUE(messenger.messages[0].text.contains(u"Текст поля NAMEOT длиннее 100 знаков"_s));
    changed = d;
    changed.FORMULA = u"Х = \u20ac"_s; // no such character in the DOS code page
    changed.SORT = 2;
    EXPECT_FALSE(WriteDefinition(dm, changed, d));
    EXPECT_EQ(LoadDefinition(dm, d.recNo), d);
}

TEST_F(ReportDefinitionTest, ATableWithoutMonthReadsItAsFalseAndSavesEveryOtherField)
{
    dm.CloseAllFiles();
    std::filesystem::remove_all(file("DBF"));
    std::filesystem::create_directories(file("DBF"));
    makeBase(false);
    ReportDefinition d = everyField();
    d.recNo = AppendDefinition(dm, d);
    ASSERT_GT(d.recNo, 0);
    ReportDefinition expected = d;
    expected.MONTH = false;
    const ReportDefinition read = *LoadDefinition(dm, d.recNo);
    EXPECT_EQ(read, expected);
    ReportDefinition changed = read;
    changed.MONTH = true;
    changed.NAMEOT = u"Другой"_s;
    changed.PARM.clear();
    ASSERT_TRUE(WriteDefinition(dm, changed, read));
    changed.MONTH = false;
    EXPECT_EQ(LoadDefinition(dm, d.recNo), changed);
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(ReportDefinitionTest, RowsThatAreNotThereAreReported)
{
    AppendDefinition(dm, row(kFamilyReport, u"SR"_s, u"Список"_s, 1));
    EXPECT_FALSE(LoadDefinition(dm, 2));
    EXPECT_FALSE(LoadDefinition(dm, 0));
    EXPECT_EQ(messenger.texts(common::MessageKind::Error),
              (std::vector<QString>{u"Нет отчета с номером записи 2"_s,
                                    u"Нет отчета с номером записи 0"_s}));
}

TEST(ReportKinds, NumbersOfTheKinds)
{
    const std::vector<std::pair<QString, int>> codes = {
        {u"SR"_s, 0},  {u"DOC"_s, 1}, {u"RAS"_s, 2}, {u"SUM"_s, 3}, {u"SRS"_s, 4}, {u"GRU"_s, 0},
        {u"SPI"_s, 0}, {u"III"_s, 0}, {u"XYZ"_s, 0}, {u""_s, 0},    {u"sum"_s, 0}, {u" DOC "_s, 1},
    };
    for (const auto &[code, number] : codes)
        EXPECT_EQ(RetNumOt(code), number) << code.toStdString();
    const std::vector<std::pair<int, QString>> numbers = {
        {0, u"SR"_s},  {1, u"DOC"_s},  {2, u"RAS"_s},   {3, u"SUM"_s},
        {4, u"SRS"_s}, {5, QString()}, {-1, QString()}, {7, QString()},
    };
    for (const auto &[number, code] : numbers)
        EXPECT_EQ(RetIdOt(number), code) << number;
}

TEST(ReportKinds, SeparatorsFamiliesAndTheEditorsList)
{
    struct Case
    {
        ReportDefinition def;
        bool separator;
        int listPosition;
        QString refusal;
    };
    const QString noKind = u"Для алгоритма не указан тип отчета"_s;
    const std::vector<Case> cases = {
        {row(kFamilyReport, u"SUM"_s, u"Свод"_s, 1), false, 3, {}},
        {row(kFamilyReport, u"SPI"_s, u"Штат"_s, 1), false, 7, {}},
        {row(kFamilyReport, u"GRU"_s, u"-"_s, 1), true, kSeparatorListPosition, {}},
        {row(kFamilyAlgorithm, u"SR"_s, u" - "_s, 1), true, kSeparatorListPosition, {}},
        {row(kFamilyAlgorithm, u"DOC"_s, u"Справка"_s, 1), false, 1, {}},
        {row(kFamilyAlgorithm, u"SUM"_s, u"Свод"_s, 1), false, 3, noKind},
        {row(kFamilyAlgorithm, u"GRU"_s, u"Группа"_s, 1), false, 5, noKind},
        {row(kFamilyReport, u"III"_s, u".."_s, 1), false, -1, {}},
        {row(kFamilyReport, u"ZZZ"_s, u"?"_s, 1), false, -1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.def.ID + u' ' + c.def.ID_OT + u' ' + c.def.NAMEOT).toStdString());
        EXPECT_EQ(IsSeparator(c.def), c.separator);
        EXPECT_EQ(KindListPosition(c.def), c.listPosition);
        EXPECT_EQ(KindRefusal(c.def), c.refusal);
    }
    EXPECT_EQ(KindListEntries().at(kSeparatorListPosition), u"Разделительная линия"_s);
}

TEST(ReportKinds, SystemIdentifiersAndDeletion)
{
    EXPECT_EQ(OrderDocumentId(u"УВОЛЬНЕНИЕ"_s), u"УВОЛЬНЕ_СП"_s);
    EXPECT_EQ(OrderDocumentId(u"ПРИЕМ"_s), u"ПРИЕМ_СП"_s);
    ReportDefinition main = row(kFamilyAlgorithm, u"SR"_s, u"Основной расчет"_s, 1);
    main.ID_SYSTEM = u"  основнойрасчетзарплаты "_s;
    EXPECT_TRUE(HasSystemId(main, kMainCalculationId));
    ReportDefinition closing = row(kFamilyAlgorithm, u"SR"_s, u"Закрытие"_s, 2);
    closing.ID_SYSTEM = kMonthClosingId;
    const ReportDefinition group = row(kFamilyReport, u"GRU"_s, u"Кадры"_s, 3);

    EXPECT_EQ(DeletionRefusal(main, false), u"Нельзя удалять основной расчет зарплаты"_s);
    EXPECT_EQ(DeletionRefusal(closing, false), u"Нельзя удалять процедуру завершения месяца"_s);
    EXPECT_EQ(DeletionRefusal(group, true), u"Нельзя удалять группу, если она не пустая!!!"_s);
    EXPECT_EQ(DeletionRefusal(group, false), QString());
    EXPECT_EQ(DeletionRefusal(row(kFamilyReport, u"SR"_s, u"Список"_s, 4), true), QString());
}

TEST_F(ReportDefinitionTest, TheStandardStatementAndRowsBySystemIdentifier)
{
    EXPECT_EQ(FindStandardStatement(dm), 0);
    EXPECT_EQ(messenger.texts(common::MessageKind::Error),
              std::vector<QString>{u"Не нахожу \"Расчетную ведомость\""_s});
    ReportDefinition list = row(kFamilyReport, u"SR"_s, u"Список"_s, 1);
    list.ID_SYSTEM = u"СПИСОК"_s;
    ReportDefinition statement = row(kFamilyReport, u"RAS"_s, u"Расчетная ведомость"_s, 2);
    statement.TYPEOT = 1;
    AppendDefinition(dm, list);
    AppendDefinition(dm, statement);
    EXPECT_EQ(FindStandardStatement(dm), 2);
    EXPECT_EQ(FindDefinition(dm, u" список"_s), 1);
    EXPECT_EQ(FindDefinition(dm, u"НЕТ"_s), 0);
}
