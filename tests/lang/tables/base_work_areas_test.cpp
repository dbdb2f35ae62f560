// The language over a real base: fields by alias (code pages, dates, archive mode), REPLACE that
// reaches the file, the table functions on the work areas' own cursors, and the resources that a
// new analyzer closes.
#include "../base_fixture.h"

#include "lang/stdlib/stdlib_files.h"
#include "xbase/table.h"

#include <gmock/gmock.h>

namespace {

using basetest::BaseSession;

struct Case
{
    const char *source;
    const char *shown;
};

void expectAll(BaseSession &base, const std::vector<Case> &cases, bool archive = false)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(base.run(QString::fromUtf8(c.source), archive).toStdString(), c.shown);
    }
}

TEST(BaseFields, ReadsEveryKindOfFieldOfTheCurrentRecord)
{
    BaseSession base;
    base.standOn(105);
    expectAll(base, {
                        {"RETURN TRIM(SR->FAM) + ' ' + TRIM(SR->IMIA)", "Сидоров Пётр"},
                        {"RETURN LEN(SR->FAM)", "30"}, // C fields keep their blanks
                        {"RETURN SR->TN + sprrab.tn", "210"},
                        {"RETURN SR->OKLAD", "50 000.5"},
                        {"RETURN SR->DATP", "01.06.2021"},
                        {"RETURN SR->DATP + 30", "01.07.2021"},
                        {"RETURN SR->PROF", "Да"},
                        {"RETURN SR->NEREZ", "Нет"},
                        {"RETURN EMPTY(SR->DATU)", "Да"}, // a blank date is the empty date
                        {"RETURN DTOC(SR->DATU)", "31.12.1899"},
                    });
    base.standOn(101);
    expectAll(base,
              {{"RETURN TRIM(ZAR->FIO) + ': ' + STR(ZAR->SM, 8, 2)", "Иванов Иван:  1000.50"}});
}

TEST(BaseFields, ArchiveModeReadsThePayMonthFromTheArchive)
{
    BaseSession base;
    expectAll(base, {{"RETURN ZAR->SM", "1 000.5"}, {"RETURN NAK->MES", "202411"}});
    expectAll(base, {{"RETURN ZAR->SM", "900.25"}, {"RETURN ZAR->MES", "202411"}}, true);
}

TEST(BaseFields, UnknownFieldsAndAliasesAreRunErrors)
{
    BaseSession base;
    EXPECT_EQ(base.run("RETURN XYZ->FAM"),
              QStringLiteral("  .Строка 0, Не нахожу поле БД XYZ.FAM"));
    EXPECT_EQ(base.run("RETURN JUR7->TN"),
              QStringLiteral("  .Строка 0, Не нахожу поле БД JUR7.TN"));
    EXPECT_EQ(base.run("RETURN SR->NOSUCH"),
              QStringLiteral("\nВозникло исключение В таблице SPRRAB нет поля NOSUCH"));
    EXPECT_EQ(base.run("REPLACE SR->NOSUCH WITH 1"),
              QStringLiteral("В таблице SPRRAB нет поля NOSUCH"));
    // The language's work table is not open until a program opens it.
    EXPECT_EQ(base.run("SELECT('WORK')\nRETURN EOF()"), QStringLiteral("Таблица WORK не открыта"));
}

// What REPLACE writes is in the file: a second opening of the base reads it back.
TEST(BaseFields, ReplacePersists)
{
    BaseSession base;
    EXPECT_EQ(base.run("SEEK(STR(102, 6))\n"
                       "REPLACE SR->OKLAD WITH 45000.75\n"
                       "REPLACE SR->FAM WITH 'Кузнецова «Ё»'\n"
                       "REPLACE SR->DATU WITH CTOD('31.01.2025')\n"
                       "REPLACE SR->DATP WITH CTOD('31.12.1899')\n"
                       "REPLACE SR->NEREZ WITH .T.\n"
                       "REPLACE SR->NC WITH '7'\n"
                       "RETURN RECNO()"),
              QStringLiteral("3"));
    base.close();
    base.open();
    base.standOn(102);
    const xbase::Table &t = *base.dm->TableSR.get();
    const std::string fam = "Кузнецова \"Ё\"";
    EXPECT_EQ(t.text(t.fieldIndex("FAM")), fam + std::string(30 - 13, ' '));
    EXPECT_EQ(t.number(t.fieldIndex("OKLAD")), 45000.75);
    EXPECT_EQ(t.text(t.fieldIndex("DATU")), "31.01.2025");
    EXPECT_TRUE(t.isEmpty(t.fieldIndex("DATP")));
    EXPECT_TRUE(t.logical(t.fieldIndex("NEREZ")));
    EXPECT_EQ(t.number(t.fieldIndex("NC")), 7);
    EXPECT_EQ(base.run("RETURN TRIM(SR->FAM) + DTOC(SR->DATU)"),
              QStringLiteral("Кузнецова \"Ё\"31.01.2025"));
}

TEST(BaseFields, AValueThatDoesNotFitLeavesTheRecordAsItWas)
{
    BaseSession base;
    base.standOn(101);
    const struct
    {
        const char *source;
        const char *error;
    } cases[] = {
        {"REPLACE SR->OKLAD WITH 10 ^ 20", "не умещается"},
        {"REPLACE SR->OKLAD WITH 'много'", "Не могу преобразовать строку \"много\" в число"},
        {"REPLACE SR->DATP WITH '32.13.2020'",
         "Не могу преобразовать строку \"32.13.2020\" в дату"},
        {"REPLACE SR->DATP WITH .T.", "Логическое значение нельзя записать в дату"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_THAT(base.run(QString::fromUtf8(c.source)).toStdString(),
                    ::testing::HasSubstr(c.error));
        EXPECT_EQ(base.dm->TableSR->state(), xbase::Table::State::Browse);
    }
    // The table takes the next REPLACE.
    EXPECT_EQ(base.run("REPLACE SR->OKLAD WITH SR->OKLAD + 1\nRETURN SR->OKLAD"),
              QStringLiteral("30 001"));
}

TEST(BaseCursors, SelectThenSkipUntilEofCountsTheRows)
{
    BaseSession base;
    const QString count = QString::number(basetest::sourceRows("SPRVOP"));
    for (const char *name : {"SPRVOP", "VOP", "svp", "sprvop"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(base.run(QStringLiteral("N = 0\nSELECT('%1')\nGO()\n"
                                          "DO WHILE NOT EOF()\n  N = N + 1\n  SKIP()\nENDDO\n"
                                          "RETURN N")
                               .arg(name)),
                  count);
    }
    EXPECT_EQ(base.run("SELECT('VOP')\nRETURN RECCOUNT()"), count);
    // The employees were not moved: the table functions worked on the payment types.
    base.standOn(102);
    EXPECT_EQ(base.run("SELECT('VOP')\nSKIP()\nSKIP()\nRETURN SR->TN"), QStringLiteral("102"));
}

TEST(BaseCursors, SelectKnowsEveryNameAndAliasAndRefusesOthers)
{
    BaseSession base;
    expectAll(base, {
                        {"RETURN SELECT('SPRRAB')", "SR"},
                        {"RETURN SELECT('sr')", "SR"},
                        {"RETURN SELECT('ZSETUP')", "SET"},
                        {"RETURN SELECT('ZARVX')", "ZAR"},
                        {"RETURN SELECT('PARM')", "PRM"},
                        {"RETURN SELECT('ZARARC')", "NAK"},
                        {"RETURN SELECT('ARCHIV')", "ARC"},
                        {"RETURN SELECT('KDR')", "KDR"},
                        {"RETURN SELECT('SPRFL')", "PSR"},
                        {"RETURN SELECT('WORK')", "WORK"},
                        {"RETURN SELECT('STATE')", "ST"},
                        {"RETURN SELECT('ST')", "ST"},
                        {"RETURN SELECT('jur1')", "JUR1"},
                        {"RETURN SELECT(' ZAR ')", "ZAR"},
                    });
    for (const char *name : {"XYZ", "MANTABLE", "JUR0", "JUR9", "JUROP", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(base.run(QStringLiteral("RETURN SELECT('%1')").arg(name)),
                  QStringLiteral("Неизвестная таблица или псевдоним \"%1\"").arg(name));
    }
    // Each table's own cursor answers: ZARVX has one row, the journal none.
    expectAll(base, {{"SELECT('ZAR')\nRETURN RECCOUNT()", "1"},
                     {"SELECT('JUR1')\nGO()\nRETURN EOF()", "Да"},
                     {"RETURN RECCOUNT('SPRRAB')", "3"}});
}

TEST(BaseCursors, MovingCountingAndAppending)
{
    BaseSession base;
    expectAll(base, {
                        {"SELECT('SR')\nGO(999999999)\nRETURN SR->TN", "105"}, // SR_1 order
                        {"SELECT('SR')\nGO()\nRETURN SR->TN", "101"},
                        {"SELECT('SR')\nGO(2)\nRETURN RECNO()", "2"},
                        {"SELECT('SR')\nGO()\nSKIP(-1)\nRETURN BOF()", "Да"},
                        {"SELECT('SR')\nGO(999999999)\nSKIP()\nRETURN EOF()", "Да"},
                        {"SELECT('SR')\nGO(0-5)\nRETURN EOF()", "Да"},
                    });
    EXPECT_EQ(base.run("N = APPEND('ZAR')\n"
                       "SELECT('ZAR')\n"
                       "REPLACE ZAR->TN WITH 105\n"
                       "REPLACE ZAR->SM WITH 12.34\n"
                       "RETURN STR(N, 1) + '/' + STR(RECCOUNT(), 1)")
                  .toStdString(),
              "2/2");
    // Journals are written like the work areas.
    EXPECT_EQ(base.run("APPEND('JUR1')\nREPLACE JUR1->TN WITH 102\nRETURN RECCOUNT('JUR1')")
                  .toStdString(),
              "1");
    base.close();
    base.open();
    xbase::Table &jur = *base.dm->JournalTable(1)->get();
    jur.goTop();
    EXPECT_EQ(jur.number(jur.fieldIndex("TN")), 102);
    xbase::Table &zar = *base.dm->TableZar.get();
    zar.goTo(2);
    EXPECT_EQ(zar.number(zar.fieldIndex("TN")), 105);
    EXPECT_EQ(zar.number(zar.fieldIndex("SM")), 12.34);
}

TEST(BaseCursors, SeekFindsEmployeesByNumberWhateverTheirOrder)
{
    BaseSession base;
    base.dm->SetOrder(base.dm->TableSR, QStringLiteral("SR_2")); // by surname
    expectAll(base, {
                        {"RETURN SEEK(STR(102, 6))", "Да"},
                        {"SEEK(STR(102, 6))\nRETURN TRIM(SR->FAM)", "Петрова"},
                        {"SEEK('   10', 'SPRRAB')\nRETURN SR->TN", "101"}, // a key's beginning
                        {"RETURN SEEK(STR(999, 6))", "Нет"},
                        {"SEEK(STR(999, 6))\nRETURN EOF()", "Да"},
                        {"RETURN SEEK('101' + '  110', 'NAK')", "Нет"},
                        {"RETURN SEEK('   101202411', 'NAK')", "Да"},
                        {"SELECT('VOP')\nRETURN SEEK('110') .AND. VOP->VOP = 110", "Да"},
                    });
    EXPECT_EQ(base.dm->TableSR->order(), "SR_1");
}

// The engine's switches are process-wide; SEEK must neither depend on them nor change them.
TEST(BaseCursors, SeekIsNeverSoftAndLeavesTheSwitchesAlone)
{
    BaseSession base;
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        base.env.settings().softSeek = on;
        base.env.settings().exact = on;
        expectAll(base, {
                            {"RETURN SEEK(STR(103, 6))", "Нет"},
                            {"SEEK(STR(103, 6))\nRETURN EOF()", "Да"},
                            {"RETURN SEEK('   10')", "Да"},
                        });
        EXPECT_EQ(base.env.settings().softSeek, on);
        EXPECT_EQ(base.env.settings().exact, on);
    }
}

TEST(BaseCursors, ANewAnalyzerClosesTheTablesAndFilesOfEarlierPrograms)
{
    BaseSession base;
    // A program table: what OPENDBF leaves behind.
    ASSERT_EQ(base.dm->AddOpenedTable(QStringLiteral("МОЯ")), 1);
    data::OpenRequest request;
    request.folder = QStringLiteral("DBF\\");
    request.name = QStringLiteral("SPRVOP");
    request.tag = QStringLiteral("SVOP_1");
    ASSERT_TRUE(base.dm->OpenApDBF(base.dm->TableW1, request).ok());
    const int32_t handle = lang::programFiles().create(base.qpath() + "/out.txt");
    ASSERT_GT(handle, 0);

    lang::TVars vars;
    lang::CurrentVarsScope scope(&vars);
    {
        lang::TLexicalAnalyzer analyzer;
        EXPECT_FALSE(base.dm->TableW1.isOpen());
        EXPECT_TRUE(base.dm->OpenedTables().isEmpty());
        EXPECT_EQ(lang::programFiles().write(handle, "x"), 0);
    }
    EXPECT_EQ(base.run("RETURN SELECT('МОЯ')"),
              QStringLiteral("Неизвестная таблица или псевдоним \"МОЯ\""));
}

// Runs on an analyzer that already exists: a new one would close the program's tables.
QString runOn(lang::TLexicalAnalyzer &analyzer, const QString &source)
{
    try {
        const int n = analyzer.CompileText(source);
        lang::Program program;
        analyzer.CopyProgram(program);
        lang::Value result;
        analyzer.RunProgram(n, program, result);
        return lang::CalculatorText(result);
    } catch (const lang::Error &e) {
        return e.message();
    }
}

TEST(BaseCursors, ProgramTablesAreReadAndMovedButNotReplaced)
{
    BaseSession base;
    lang::TVars vars;
    lang::CurrentVarsScope scope(&vars);
    lang::TLexicalAnalyzer reader, writer;
    // Opened within the run, as OPENDBF does.
    ASSERT_EQ(base.dm->AddOpenedTable(QStringLiteral("МОЯ")), 1);
    data::OpenRequest request;
    request.folder = QStringLiteral("DBF\\");
    request.name = QStringLiteral("SPRVOP");
    request.tag = QStringLiteral("SVOP_1");
    ASSERT_TRUE(base.dm->OpenApDBF(base.dm->TableW1, request).ok());

    const QString shown = runOn(reader, QStringLiteral("SELECT('МОЯ')\nGO(999999999)\n"
                                                       "RETURN STR(МОЯ->VOP, 3) + '/' + "
                                                       "STR(RECNO('моя'), 3)"));
    const xbase::Table &w1 = *base.dm->TableW1.get();
    EXPECT_EQ(
        shown,
        QStringLiteral("%1/%2").arg(int(w1.number(w1.fieldIndex("VOP"))), 3).arg(w1.recno(), 3));
    EXPECT_TRUE(w1.recno() > 1);
    EXPECT_EQ(runOn(writer, QStringLiteral("REPLACE МОЯ->NAMEO WITH 'x'")),
              QStringLiteral("  .Строка 0, Не нахожу поле БД МОЯ.NAMEO"));
}

} // namespace

namespace {

// A program's field is looked for once per table: when the object is closed and opened on
// another table, where the field stands elsewhere, the field is read from its new place.
TEST(BaseFields, AFieldIsFoundAgainWhenItsObjectHoldsAnotherTable)
{
    BaseSession base;
    lang::TVars vars;
    lang::CurrentVarsScope scope(&vars);
    lang::TLexicalAnalyzer analyzer;
    ASSERT_EQ(base.dm->AddOpenedTable(QStringLiteral("МОЯ")), 1);
    const std::pair<const char *, const char *> tables[] = {
        {"ZARVX", "ZAR_1"}, {"SPRRAB", "SR_1"}, {"ZARVX", "ZAR_1"}};
    for (const auto &[name, tag] : tables) {
        SCOPED_TRACE(name);
        base.dm->TableW1.close();
        data::OpenRequest request;
        request.folder = QStringLiteral("DBF\\");
        request.name = QString::fromLatin1(name);
        request.tag = QString::fromLatin1(tag);
        ASSERT_TRUE(base.dm->OpenApDBF(base.dm->TableW1, request).ok());
        const xbase::Table &w1 = *base.dm->TableW1.get();
        base.dm->TableW1->goTop();
        ASSERT_FALSE(w1.eof());
        EXPECT_EQ(runOn(analyzer, QStringLiteral("RETURN STR(МОЯ->NC, 6) + TRIM(МОЯ->ZT)")),
                  QStringLiteral("%1").arg(int(w1.number(w1.fieldIndex("NC"))), 6) +
                      QString::fromStdString(w1.text(w1.fieldIndex("ZT"))).trimmed());
    }
}

} // namespace
