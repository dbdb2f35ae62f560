// Table fields through the work areas: reads, REPLACE, archive mode, failing fields and
// arguments, and what a new analyzer does to the tables earlier programs opened.
#include "lang_test_util.h"

#include "lang/run_state.h"

#include <gtest/gtest.h>

using namespace langtest;

namespace {

class Fields : public ::testing::Test
{
protected:
    Fields()
    {
        sr.fields["TN"] = lang::Value::number(17);
        sr.fields["FAM"] = lang::Value::fromQString(QStringLiteral("Иванов"));
        sr.fields["OKL"] = lang::Value::number(1000);
        zar.fields["SM"] = lang::Value::number(100);
        arc.fields["SM"] = lang::Value::number(55);
        work.fields["F"] = lang::Value::number(1);
        areas.areas["SR"] = &sr;
        areas.areas["SPRRAB"] = &sr;
        areas.areas["ZAR"] = &zar;
        areas.archive = &arc;
        areas.opened["T"] = &work;
    }
    Outcome run(const char *source, bool archive = false)
    {
        return compileAndRun(QString::fromUtf8(source), vars, &areas, archive);
    }

    lang::TVars vars;
    FakeTable sr, zar{true}, arc, work;
    FakeAreas areas;
};

TEST_F(Fields, ReadThroughEitherSpelling)
{
    EXPECT_EQ(shown(run("SR->TN + sprrab.tn")), QStringLiteral("34"));
    EXPECT_EQ(shown(run("SR.FAM")), QStringLiteral("Иванов"));
    EXPECT_EQ(shown(run("T.F")), QStringLiteral("1"));
}

TEST_F(Fields, ReplaceWritesTheCurrentRecord)
{
    Outcome o = run("X = 7\nREPLACE SR.OKL WITH SR.OKL * 2\nRETURN X");
    EXPECT_EQ(shown(o), QStringLiteral("7"));
    EXPECT_EQ(sr.fields["OKL"].toNumber(), 2000);
}

TEST_F(Fields, ArchiveModeReadsTheArchiveOfThePayMonth)
{
    EXPECT_EQ(shown(run("ZAR.SM")), QStringLiteral("100"));
    EXPECT_EQ(shown(run("ZAR.SM", true)), QStringLiteral("55"));
    EXPECT_EQ(shown(run("SR.TN", true)), QStringLiteral("17"));
}

TEST_F(Fields, UnknownAliasIsNotFound)
{
    EXPECT_EQ(shown(run("X = XX.Y")), QStringLiteral("  .Строка 0, Не нахожу поле БД XX.Y"));
    // A table that a program opened is read, never written.
    EXPECT_EQ(shown(run("REPLACE T.F WITH 2")),
              QStringLiteral("  .Строка 0, Не нахожу поле БД T.F"));
    EXPECT_EQ(work.fields["F"].toNumber(), 1);
}

TEST_F(Fields, EngineErrorEndsTheRun)
{
    Outcome o = run("X = 1\nY = SR.NOPE\nX = 2");
    EXPECT_FALSE(o.ran);
    EXPECT_EQ(o.error, QStringLiteral("\nВозникло исключение Field not found: NOPE"));
    EXPECT_EQ(vars.GetValue(vars.IndexOf(QStringLiteral("X"))).toNumber(), 1);
}

TEST_F(Fields, FailingArgumentEndsTheRunAndNamesTheFunction)
{
    lang::TVars v;
    lang::CurrentVarsScope scope(&v);
    lang::TLexicalAnalyzer a;
    a.setWorkAreas(&areas);
    a.setMessagePrefix(QStringLiteral("Поле \"Итог\""));
    int n = a.CompileText(QStringLiteral("SUBSTR(X.Y, 1, 2)"));
    lang::Program p;
    a.CopyProgram(p);
    lang::Value r;
    try {
        a.RunProgram(n, p, r);
        FAIL() << "ran";
    } catch (const lang::ERunError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Поле \"Итог\"Функция 30, Параметр 1 из 3\n"
                                              "Возникло исключение  Поле \"Итог\" .Строка 0, "
                                              "Не нахожу поле БД X.Y"));
    }
}

TEST_F(Fields, WalkOverManyRecordsStopsAtTheFirstFailure)
{
    lang::TVars v;
    lang::CurrentVarsScope scope(&v);
    lang::TLexicalAnalyzer a;
    a.setWorkAreas(&areas);
    int n = a.CompileText(QStringLiteral("LEN(SR.MISSING)"));
    lang::Program p;
    a.CopyProgram(p);
    int failures = 0;
    for (int employee = 0; employee < 1000; ++employee) {
        lang::Value r;
        try {
            a.RunProgram(n, p, r);
        } catch (const lang::ERunError &) {
            ++failures;
            break; // the runner stops on the first error instead of showing a box per employee
        }
    }
    EXPECT_EQ(failures, 1);
}

TEST_F(Fields, NewAnalyzerClosesWhatEarlierProgramsOpened)
{
    lang::SetDefaultWorkAreas(&areas);
    lang::languageState().currentWorkArea = "VOP";
    {
        lang::TLexicalAnalyzer a;
        EXPECT_EQ(a.workAreas(), &areas);
    }
    lang::SetDefaultWorkAreas(nullptr);
    EXPECT_EQ(areas.closes, 1);
    EXPECT_TRUE(areas.opened.empty());
    EXPECT_EQ(lang::languageState().currentWorkArea, "SR");
}

} // namespace
