// The variable store and the current-store slot.
#include "lang/lang_error.h"
#include "lang/vars.h"

#include <gtest/gtest.h>

using lang::TVars;
using lang::Value;

namespace {

TEST(Vars, NamesAreUpperCasedAndLookUpIsExact)
{
    TVars v;
    EXPECT_EQ(v.Add(QStringLiteral("Дата"), Value::number(1)), 0);
    EXPECT_EQ(v.GetName(0), QStringLiteral("ДАТА"));
    EXPECT_EQ(v.IndexOf(QStringLiteral("дата")), -1);
    EXPECT_EQ(v.IndexOf(QStringLiteral("ДАТА")), 0);
    EXPECT_EQ(v.SetVar(QStringLiteral("дата"), Value::number(2)), 0);
    EXPECT_EQ(v.GetValue(0).rawNumber(), 2);
    EXPECT_EQ(v.Count(), 1);
}

TEST(Vars, DuplicatesReachOnlyTheFirst)
{
    TVars v;
    v.Add(QStringLiteral("x"), Value::number(1));
    v.Add(QStringLiteral("X"), Value::number(2));
    EXPECT_EQ(v.IndexOf(QStringLiteral("X")), 0);
    EXPECT_EQ(v.SetVar(QStringLiteral("X"), Value::number(3)), 0);
    EXPECT_EQ(v.GetName(1), QStringLiteral("X"));
    EXPECT_EQ(v.GetValue(1).rawNumber(), 2);
}

TEST(Vars, ValuesAreCopiedInAndOut)
{
    TVars v;
    Value in = Value::text("abc");
    v.Add(QStringLiteral("S"), in);
    in = Value::number(1);
    Value out = v.GetValue(0);
    out = Value::number(2);
    EXPECT_EQ(v.GetValue(0).rawText(), "abc");
}

TEST(Vars, BadIndexFailsAndChangesNothing)
{
    TVars v;
    v.Add(QStringLiteral("A"), Value::number(1));
    EXPECT_THROW(v.GetValue(1), lang::ERunError);
    EXPECT_THROW(v.SetValue(-1, Value()), lang::ERunError);
    EXPECT_THROW(v.GetName(5), lang::ERunError);
    EXPECT_EQ(v.Count(), 1);
}

TEST(Vars, CurrentStoreNeverDangles)
{
    TVars outer;
    lang::CurrentVarsScope a(&outer);
    {
        auto inner = std::make_unique<TVars>();
        lang::CurrentVarsScope b(inner.get());
        EXPECT_EQ(lang::CurrentVars, inner.get());
    }
    EXPECT_EQ(lang::CurrentVars, &outer);
    {
        auto gone = std::make_unique<TVars>();
        lang::CurrentVars = gone.get();
        gone.reset();
        EXPECT_EQ(lang::CurrentVars, nullptr);
    }
}

TEST(Vars, CopyKeepsOrder)
{
    TVars from, to;
    from.Add(QStringLiteral("A"), Value::number(1));
    from.Add(QStringLiteral("B"), Value::text("x"));
    lang::CopyVars(from, to);
    ASSERT_EQ(to.Count(), 2);
    EXPECT_EQ(to.GetName(1), QStringLiteral("B"));
    EXPECT_EQ(to.GetValue(1).rawText(), "x");
}

} // namespace
