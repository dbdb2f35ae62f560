// Tables of algorithms: creating a table from a field list, appending and setting rows and
// reading them back as ALIAS.FIELD, opening existing tables, the five work tables, a missing
// file that ends only the run, and the PF list as programs see it. The list of a program's
// tables lives as long as its analyzer, so each case is one program.
#include "../small_base_fixture.h"

#include "lang/tables/dbf_pf_list.h"

#include <QFile>

namespace {

using smallbase::SmallBaseTest;

class AlgorithmTables : public SmallBaseTest
{
protected:
    void SetUp() override
    {
        SmallBaseTest::SetUp();
        // Owned by nobody that runs: the next program starts with an empty PF list.
        lang::programPfList(this);
    }
    // Runs the lines as one program; its result as the calculator shows it, or the error.
    QString program(std::initializer_list<const char *> lines)
    {
        QStringList text;
        for (const char *line : lines)
            text << QString::fromUtf8(line);
        return run(text.join(QLatin1Char('\n')));
    }
};

TEST_F(AlgorithmTables, CreatedTableTakesRowsThatReadBack)
{
    EXPECT_EQ(
        program({"X = CREATEDBF('bank', 'bank.dbf', 'FAM C(30), SUMMA N(12,2), DATA D(8)')",
                 "X = X AND APPENDDBF('Bank')", "X = X AND REPLACEDBF('BANK', 'FAM', 'Орлова')",
                 "X = X AND REPLACEDBF('BANK', 'SUMMA', 1234.5)",
                 "X = X AND REPLACEDBF('BANK', 'DATA', CTOD('05.06.2026'))",
                 "RETURN IIF(X, 'да ', 'нет ') + TRIM(BANK.FAM) + STR(BANK.SUMMA, 8, 2) + "
                 "' ' + DTOC(BANK.DATA) + STR(LENFIELD('SUMMA', 'BANK'), 3) + "
                 "STR(DECFIELD('SUMMA', 'BANK'), 2) + TYPEFIELD('DATA', 'BANK')"}),
        QStringLiteral("да Орлова 1234.50 05.06.2026 12 2D"));
    EXPECT_TRUE(QFile::exists(qpath() + QStringLiteral("/bank.dbf")));
}

TEST_F(AlgorithmTables, FieldListWithoutBlanksAfterCommasGivesEveryField)
{
    EXPECT_EQ(program({"X = CREATEDBF('T', 't.dbf', 'A C(5),B N(3)')",
                       "RETURN X AND ISFIELD('A', 'T') AND ISFIELD('B', 'T')"}),
              "Да");
    EXPECT_EQ(dm->TableW1->fields().size(), 2u);
}

TEST_F(AlgorithmTables, CreationRefusals)
{
    EXPECT_EQ(program({"RETURN CREATEDBF('T', 't.dbf', 'A X(5)')"}), "Нет"); // bad type
    EXPECT_FALSE(QFile::exists(qpath() + QStringLiteral("/t.dbf")));
    EXPECT_EQ(program({"A = CREATEDBF('T', 't.dbf', 'A C(5)')",
                       "B = CREATEDBF('t', 'u.dbf', 'A C(5)')",          // alias taken
                       "C = CREATEDBF('U', 't.dbf', 'A C(5)')",          // file in the list
                       "D = CREATEDBF('V', 'nofolder/v.dbf', 'A C(5)')", // cannot be made
                       "E = APPENDDBF('NOSUCH')", "F = REPLACEDBF('NOSUCH', 'A', 1)",
                       "RETURN IIF(A, 'Y', 'N') + IIF(B, 'Y', 'N') + IIF(C, 'Y', 'N') + "
                       "IIF(D, 'Y', 'N') + IIF(E, 'Y', 'N') + IIF(F, 'Y', 'N')"}),
              "YNNNNN");
    EXPECT_EQ(dm->OpenedTables(), QStringList{QStringLiteral("T")});
}

TEST_F(AlgorithmTables, UnknownFieldEndsTheRun)
{
    const QString error = program({"X = CREATEDBF('T', 't.dbf', 'A C(5)') AND APPENDDBF('T')",
                                   "RETURN REPLACEDBF('T', 'B', 'x')"});
    EXPECT_TRUE(error.contains(QStringLiteral("'B'"))) << error.toStdString();
}

TEST_F(AlgorithmTables, OpensExistingTablesUnderTheirAlias)
{
    ASSERT_EQ(program({"X = CREATEDBF('SRC', 'src.dbf', 'N N(3)')",
                       "RETURN X AND APPENDDBF('SRC') AND REPLACEDBF('SRC', 'N', 17)"}),
              "Да");
    EXPECT_EQ(program({"A = OPENDBF('in', 'src.dbf')",
                       "B = OPENDBF('IN', 'src.dbf')", // the alias is case-insensitive
                       "RETURN IIF(A, 'Y', 'N') + IIF(B, 'Y', 'N') + STR(IN.N, 3)"}),
              "YN 17");
    // A full path is used as it stands; the Windows code page reads texts unconverted.
    const QString full = qpath() + QStringLiteral("/src.dbf");
    EXPECT_EQ(run(QStringLiteral("X = OPENDBF('F', '%1', 'WIN')\nRETURN X AND F.N = 17").arg(full)),
              "Да");
}

TEST_F(AlgorithmTables, MissingFileEndsOnlyTheRun)
{
    const langtest::Outcome o = outcome("X = OPENDBF('X', 'nosuch.dbf')\nRETURN 1");
    EXPECT_FALSE(o.ran);
    EXPECT_TRUE(o.error.contains(QStringLiteral("Не нахожу файл nosuch.dbf")))
        << o.error.toStdString();
    EXPECT_TRUE(dm->OpenedTables().isEmpty());
    // The program keeps running: the next run works and may use the alias.
    EXPECT_EQ(program({"RETURN CREATEDBF('X', 'x.dbf', 'A C(1)')"}), "Да");
}

TEST_F(AlgorithmTables, SixthTableIsRefused)
{
    EXPECT_EQ(program({"X = CREATEDBF('T1', 't1.dbf', 'A C(1)')",
                       "X = X AND CREATEDBF('T2', 't2.dbf', 'A C(1)')",
                       "X = X AND CREATEDBF('T3', 't3.dbf', 'A C(1)')",
                       "X = X AND CREATEDBF('T4', 't4.dbf', 'A C(1)')",
                       "X = X AND CREATEDBF('T5', 't5.dbf', 'A C(1)')",
                       "Y = CREATEDBF('T6', 't6.dbf', 'A C(1)') OR OPENDBF('T7', 't1.dbf')",
                       "RETURN IIF(X, 'Y', 'N') + IIF(Y, 'Y', 'N')"}),
              "YN");
    EXPECT_EQ(dm->OpenedTables().size(), 5);
}

TEST_F(AlgorithmTables, PfListAsProgramsSeeIt)
{
    EXPECT_EQ(
        program({"X = PFADD('B', 1, 2, 2)", "X = PFADD('B', 1, 2, 2)", "X = PFADD('A', 5, 0, 2)",
                 "RETURN STR(PFADD('B', 1, 2, 2), 1) + PFGET(1, 'id') + "
                 "STR(PFGET(1, 'NUMBER'), 1) + STR(PFCOUNT(), 1) + PFGET(0, 'ID') + "
                 "PFGET(1, 'OTHER') + STR(PFGET(2, 'SUMSTR'), 2)"}),
        "3A23 2");
}

} // namespace
