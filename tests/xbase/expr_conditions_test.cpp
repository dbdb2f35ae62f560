// Conditions, filters and evaluated expressions as the program writes them; other tables by
// alias; the type test of the expression builder; compile errors; literal quoting.
#include "expr_test_record.h"

#include "xbase/error.h"

#include <gtest/gtest.h>

using namespace xbase;
using namespace xbase::test;

namespace {

// One condition with the field values it is tried on; fields not listed stay blank. expr is only a
// pointer, so a text built at run time must outlive the check.
struct CondCase
{
    const char *expr;
    std::vector<std::pair<std::string, std::string>> values;
    bool want;
};

// Compiles and evaluates each condition with EXACT off. An xbase::Error is recorded as a failure
// of that case and the loop goes on to the next.
void checkConditions(std::vector<FieldSpec> fields, const std::vector<CondCase> &cases)
{
    for (const CondCase &c : cases) {
        SCOPED_TRACE(c.expr);
        // A new record for each case keeps values set by one case from reaching the next.
        TestRecord rec(fields);
        for (const auto &[name, value] : c.values)
            rec.set(name, value);
        try {
            Expr e = compileExpr(c.expr, rec);
            // Checked before evalBool, which throws for an expression that isn't logical.
            EXPECT_EQ(e.type(), ExprType::Logical);
            EXPECT_EQ(e.evalBool(rec, EvalOptions{false}), c.want);
        } catch (const Error &err) {
            ADD_FAILURE() << err.what();
        }
    }
}

// With EXACT off = accepts a longer left side even after trimming: "JURX" matches "JUR", while
// "JU" ends too early and does not. The == cases need trimming on both ends, as " NC" shows, and
// then the whole text must match, so "NCX" fails. In the last case "id_x" becomes "ID_X", which
// begins with "ID".
TEST(ExprConditions, SystemTablesFiltersAndLocates)
{
    checkConditions({{"TYPE", 'C', 5}, {"IMREC", 'C', 10}, {"ID_SYSTEM", 'C', 10}},
                    {
                        {"trim(TYPE)=\"JUR\"", {{"TYPE", "JUR"}}, true},
                        {"trim(TYPE)=\"JUR\"", {{"TYPE", "JURX"}}, true}, // not exact
                        {"trim(TYPE)=\"JUR\"", {{"TYPE", "JU"}}, false},
                        {"alltrim(IMREC)==\"NC\"", {{"IMREC", " NC"}}, true},
                        {"alltrim(IMREC)==\"NC\"", {{"IMREC", "NCX"}}, false},
                        {"alltrim(upper(ID_SYSTEM))==\"ЗАРП\"", {{"ID_SYSTEM", "  зарп"}}, true},
                        {"TYPE=\"SPR\"", {{"TYPE", "SPR"}}, true},
                        {"TYPE=\"JUR\" or TYPE=\"ARC\"", {{"TYPE", "ARC"}}, true},
                        {"TYPE=\"JUR\" or TYPE=\"ARC\"", {{"TYPE", "ENU"}}, false},
                        {"TYPE=\"ENU\" or TYPE=\"SPR\"", {{"TYPE", "SPR"}}, true},
                        {"TYPE=\"KADRS\"", {{"TYPE", "KADRS"}}, true},
                        {"alltrim(TYPE)=\"ENU\" and alltrim(upper(IMREC))=\"ID\"",
                         {{"TYPE", "ENU"}, {"IMREC", "id_x"}},
                         true},
                    });
    // Logical fields serve as conditions by themselves. "Y" counts as true and "?" as false, so
    // .NOT.SHOW_ARC holds for "?". In ARCHIV.and.SHOW_ARC the dot after the name must start the
    // operator, although a dot can also join an alias to its field, as in PARM.MROT.
    checkConditions(
        {{"FILE_COD", 'C', 10}, {"FIELD_NAME", 'C', 10}, {"ARCHIV", 'L', 1}, {"SHOW_ARC", 'L', 1}},
        {
            {"alltrim(FILE_COD)==\"ARC\" and alltrim(FIELD_NAME)==\"MES\"",
             {{"FILE_COD", "ARC"}, {"FIELD_NAME", "MES"}},
             true},
            {"alltrim(FIELD_NAME)=\"ME\"", {{"FIELD_NAME", "MES"}}, true},
            {"ARCHIV and SHOW_ARC", {{"ARCHIV", "T"}, {"SHOW_ARC", "T"}}, true},
            {"ARCHIV and SHOW_ARC", {{"ARCHIV", "T"}, {"SHOW_ARC", "F"}}, false},
            {"ARCHIV.and.SHOW_ARC", {{"ARCHIV", "T"}, {"SHOW_ARC", "T"}}, true},
            {"ARCHIV .AND. .NOT.SHOW_ARC", {{"ARCHIV", "Y"}, {"SHOW_ARC", "?"}}, true},
        });
}

// Covers spacing and quoting variants: a keyword straight after a closing quote, and text in
// double quotes, single quotes or square brackets. With EXACT off ID1="" puts no limit on ID1, so
// it holds for a filled field as well as a blank one.
TEST(ExprConditions, FormsAndMenuFilters)
{
    std::vector<FieldSpec> forms = {{"ID", 'C', 10}, {"ID1", 'C', 20}, {"OPER", 'N', 2}};
    checkConditions(forms, {
                               {"ID=\"KADRS\" and ID1=\"ВСЕ ПРИКАЗЫ\" and OPER=5",
                                {{"ID", "KADRS"}, {"ID1", "ВСЕ ПРИКАЗЫ"}, {"OPER", "5"}},
                                true},
                               {"ID=\"KADRS\" and ID1=\"ВСЕ ПРИКАЗЫ\" and OPER=5",
                                {{"ID", "KADRS"}, {"ID1", "ВСЕ ПРИКАЗЫ"}, {"OPER", "4"}},
                                false},
                               {"ID=\"SR\"and ID1=\"\"", {{"ID", "SR"}, {"ID1", "любой"}}, true},
                               {"ID='SR'AND ID1=[]", {{"ID", "SR"}}, true},
                               {"ID=\"RAS\"", {{"ID", "RAS"}}, true},
                               {"ID=\"OT\"", {{"ID", "OTX"}}, true},
                           });
    // With EXACT on, ID1="" holds only for a blank ID1.
    TestRecord rec(forms);
    rec.set("ID", "SR").set("ID1", "x");
    Expr e = compileExpr("ID=\"SR\"and ID1=\"\"", rec);
    EXPECT_FALSE(e.evalBool(rec, EvalOptions{true}));
    // The expression compiled above is used again, so the new ID1 must be read from the record at
    // evaluation.
    rec.set("ID1", "");
    EXPECT_TRUE(e.evalBool(rec, EvalOptions{true}));

    std::vector<FieldSpec> massot = {
        {"ID", 'C', 10}, {"ID_OT", 'C', 3}, {"ID_GR", 'N', 5}, {"MAIN_MENU", 'L', 1}};
    // ID_OT is three wide, so a stored "SR" reads as "SR " and equals the padded literal. The .or.
    // group needs its brackets, because and binds tighter than or.
    const char *menu = "(ID=\"OT\") and (ID_OT=\"SR \" .or. ID_OT=\"RAS\" .or. ID_OT=\"GRU\") "
                       "and (ID_GR=0)";
    // This and the next string are named variables because the cases keep their c_str() pointers
    // until checkConditions returns. The withMain cases leave ID_GR unset and still expect ID_GR=0
    // to hold, so a blank number reads as zero. Main_Menu finds MAIN_MENU, as field names ignore
    // case.
    std::string withMain = std::string(menu) + " and (Main_Menu) ";
    // Either half of the bracket is enough: "III" matches with a blank ID_GR, and 3 matches with a
    // blank ID_OT. The case with 4 and a blank ID_OT meets neither.
    std::string group = "(ID=\"OT\") and (ID_GR=3 .or. ID_OT=\"III\" )";
    checkConditions(
        massot, {
                    {menu, {{"ID", "OT"}, {"ID_OT", "RAS"}, {"ID_GR", "0"}}, true},
                    {menu, {{"ID", "OT"}, {"ID_OT", "SR"}, {"ID_GR", "0"}}, true},
                    {menu, {{"ID", "OT"}, {"ID_OT", "XYZ"}, {"ID_GR", "0"}}, false},
                    {menu, {{"ID", "OT"}, {"ID_OT", "RAS"}, {"ID_GR", "1"}}, false},
                    {withMain.c_str(), {{"ID", "OT"}, {"ID_OT", "GRU"}, {"MAIN_MENU", "T"}}, true},
                    {withMain.c_str(), {{"ID", "OT"}, {"ID_OT", "GRU"}, {"MAIN_MENU", "F"}}, false},
                    {group.c_str(), {{"ID", "OT"}, {"ID_OT", "III"}}, true},
                    {group.c_str(), {{"ID", "OT"}, {"ID_GR", "3"}}, true},
                    {group.c_str(), {{"ID", "OT"}, {"ID_GR", "4"}}, false},
                });
}

// In VOP>300.and.SM>1000 the dot after 300 must be read as the start of .and., not as a decimal
// point. upper has to handle Cyrillic, since "Оклад" is found only as "ОКЛ". An unset PPK is
// false, and VOP at exactly 300 fails the strict comparison.
TEST(ExprConditions, PayTypeAndJournalConditions)
{
    checkConditions({{"NAMEO", 'C', 40},
                     {"TYPEOT", 'N', 1},
                     {"PPK", 'L', 1},
                     {"VOP", 'N', 3},
                     {"SM", 'N', 15, 2},
                     {"TN", 'N', 6},
                     {"FIO", 'C', 30}},
                    {
                        {"at(\"ОКЛ\", upper(NAMEO))>0", {{"NAMEO", "Оклад по окладу"}}, true},
                        {"at(\"ОКЛ\", upper(NAMEO))>0", {{"NAMEO", "Премия"}}, false},
                        {"TYPEOT=1", {{"TYPEOT", "1"}}, true},
                        {"PPK", {{"PPK", "t"}}, true},
                        {"PPK", {}, false},
                        {"VOP>300 .and. SM>1000", {{"VOP", "301"}, {"SM", "1000.01"}}, true},
                        {"VOP>300 .and. SM>1000", {{"VOP", "300"}, {"SM", "5000.00"}}, false},
                        {"VOP>300.and.SM>1000", {{"VOP", "400"}, {"SM", "1500.00"}}, true},
                        {"(TN>100) and (FIO=\"Ив\")", {{"TN", "101"}, {"FIO", "Иванов"}}, true},
                    });
}

// sprvop is the current table and the other two are reached through the resolver. VOP exists in
// both sprvop and ZARARC; without a prefix it means the current table's field. NAME is 12 wide and
// USL 20, which gives the length of 32 expected below.
TEST(ExprConditions, OtherTablesByAlias)
{
    TestRecord sprvop({{"VOP", 'N', 3}, {"USL", 'C', 20}});
    sprvop.set("VOP", "300");
    TestRecord zararc({{"SM", 'N', 15, 2}, {"VOP", 'N', 3}, {"NAME", 'C', 12}});
    zararc.set("SM", "2000.00").set("VOP", "300").set("NAME", "Оклад");
    TestRecord parm({{"KOEF", 'N', 6, 3}, {"MROT", 'N', 10, 2}});
    parm.set("KOEF", "1.500").set("MROT", "16242.00");
    TestAliases aliases;
    aliases.add("ZARARC", zararc);
    aliases.add("PARM", parm);

    struct Case
    {
        const char *expr;
        // The text show gives: a type letter, a colon and the value. 2000.00 times 1.500 is
        // "N:3000", and upper keeps the seven blanks that fill NAME after its five letters.
        const char *want;
    } cases[] = {
        {"ZARARC->SM > 1000 and PARM.MROT > 0", "L:T"},
        {"zararc->sm * parm->koef", "N:3000"},
        {"ZARARC->VOP = VOP", "L:T"},
        {"PARM.KOEF*2", "N:3"},
        {"upper(ZARARC.NAME)", "C:ОКЛАД       "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expr);
        Expr e = compileExpr(c.expr, sprvop, &aliases);
        EXPECT_EQ(show(e.eval(sprvop)), c.want);
    }
    // The aliased table's current record is read at each evaluation.
    Expr sum = compileExpr("ZARARC->SM + 1", sprvop, &aliases);
    // Changed after sum was compiled: 10.00 + 1 must give 11, not the 2001 that the earlier value
    // would give.
    zararc.set("SM", "10.00");
    EXPECT_EQ(show(sum.eval(sprvop)), "N:11");
    // The length on a blank record counts the aliased field.
    EXPECT_EQ(compileExpr("ZARARC->NAME+USL", sprvop, &aliases).resultLength(), 32);
    // A table closed after compiling is an error at evaluation, not a crash.
    aliases.remove("ZARARC");
    // sum still holds its reference to ZARARC, so the missing alias has to be noticed inside eval
    // and reported with the same code that compiling gives.
    try {
        sum.eval(sprvop);
        ADD_FAILURE() << "evaluated";
    } catch (const Error &err) {
        EXPECT_EQ(err.code, ErrorCode::UnknownAlias);
    }
}

// Pins the numeric values of ExprType: 0 for an error, 1 text, 2 number, 3 logical and 4 date. A
// memo counts as text. A date plus a number stays a date, while the difference of two dates is a
// number.
TEST(ExprConditions, TypeCodesOfTheExpressionBuilder)
{
    TestRecord rec({{"FIO", 'C', 30},
                    {"TN", 'N', 6},
                    {"DATP", 'D', 8},
                    {"PPK", 'L', 1},
                    {"NOTE", 'M', 10},
                    {"NUMP", 'C', 10}});
    struct Case
    {
        const char *expr;
        int code;
    } cases[] = {
        {"FIO", 1},
        {"TN+1", 2},
        {"TN>1", 3},
        {"DATP", 4},
        {"DATP+1", 4},
        {"DATP-DATP", 2},
        {"NOTE", 1},
        {"FIO+", 0},
        {"NOSUCH", 0},
        {"FIO+1", 0},
        {"", 0},
        // Every function the builder offers, in an expression of the type it gives.
        {"val(NUMP)", 2},
        {"iif(PPK, 1, 2)", 2},
        {"dtoc(DATP)", 1},
        {"ctod(\"01.01.2024\")", 4},
        {"at(\"a\", FIO)", 2},
        {"chr(65)", 1},
        {"date()", 4},
        {"day(DATP)", 2},
        {"month(DATP)", 2},
        {"year(DATP)", 2},
        {"dtos(DATP)", 1},
        {"left(FIO, 2)", 1},
        {"right(FIO, 2)", 1},
        {"substr(FIO, 2, 3)", 1},
        {"padc(FIO, 40)", 1},
        {"padl(TN, 8, \"0\")", 1},
        {"padr(FIO, 40)", 1},
        {"alltrim(FIO)", 1},
        {"rtrim(FIO)", 1},
        {"trim(FIO)", 1},
        {"time()", 1},
        {"len(FIO)", 2},
        {"str(TN, 6)", 1},
        {"upper(FIO)", 1},
        {"lower(FIO)", 1},
        {"empty(FIO)", 3},
        {"transform(TN, \"999999\")", 1},
        {"strzero(TN, 6)", 1},
        {"rat(\"a\", FIO)", 2},
        {"year(date()) > 2000 and empty(NOTE)", 3},
    };
    // typeOfExpr answers a bad expression with 0 instead of throwing, so the loop needs no try
    // block. The cast compares the number itself, and a renumbered enum would fail here.
    for (const Case &c : cases)
        EXPECT_EQ(int(typeOfExpr(c.expr, rec)), c.code) << c.expr;
}

// Separates the kinds of error: an unknown field or alias has its own code, while an unknown
// function, a wrong number of arguments or broken syntax is BadExpression. iif(.t., 1, "a") is a
// TypeMismatch even though its condition is constant, because both branches must have one type.
TEST(ExprConditions, CompileErrorsCarryTheirCodes)
{
    TestRecord rec({{"FIO", 'C', 30}, {"TN", 'N', 6}});
    TestAliases aliases;
    // The same record serves as the current table and as PARM, so PARM->NOFIELD fails on the field
    // and not on the alias.
    aliases.add("PARM", rec);
    struct Case
    {
        const char *expr;
        // Null means no resolver is given; any alias is then unknown, as in X->FIO.
        const AliasResolver *aliases;
        ErrorCode code;
    } cases[] = {
        {"NOSUCH = 1", nullptr, ErrorCode::UnknownField},
        {"\"a\" + 1", nullptr, ErrorCode::TypeMismatch},
        {"\"abc", nullptr, ErrorCode::BadExpression},
        {"[abc", nullptr, ErrorCode::BadExpression},
        {"X->FIO", nullptr, ErrorCode::UnknownAlias},
        {"NOALIAS->FIO", &aliases, ErrorCode::UnknownAlias},
        {"PARM->NOFIELD", &aliases, ErrorCode::UnknownField},
        {"PARM->", &aliases, ErrorCode::BadExpression},
        {"upper(FIO", nullptr, ErrorCode::BadExpression},
        {"nosuch(1)", nullptr, ErrorCode::BadExpression},
        {"left(FIO)", nullptr, ErrorCode::BadExpression},
        {"upper(1)", nullptr, ErrorCode::TypeMismatch},
        {"iif(.t., 1, \"a\")", nullptr, ErrorCode::TypeMismatch},
        {"iif(1, 1, 2)", nullptr, ErrorCode::TypeMismatch},
        {"1 +", nullptr, ErrorCode::BadExpression},
        {"TN 1", nullptr, ErrorCode::BadExpression},
        {"{31.02.2024}", nullptr, ErrorCode::BadExpression},
        {"{01.01.2024", nullptr, ErrorCode::BadExpression},
        {"FIO = \"€\"", nullptr, ErrorCode::BadExpression}, // CP866 has no euro sign
        {"TN ~ 1", nullptr, ErrorCode::BadExpression},
        {"TN .xor. 1", nullptr, ErrorCode::BadExpression},
        {"not TN", nullptr, ErrorCode::TypeMismatch},
        {"-FIO", nullptr, ErrorCode::TypeMismatch},
        {"", nullptr, ErrorCode::BadExpression},
        {"()", nullptr, ErrorCode::BadExpression},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expr);
        try {
            compileExpr(c.expr, rec, c.aliases);
            ADD_FAILURE() << "compiled";
        } catch (const Error &err) {
            EXPECT_EQ(err.code, c.code) << err.what();
            // The message must quote the whole expression, so a reader of the error can tell which
            // text failed.
            EXPECT_NE(std::string(err.what()).find(c.expr), std::string::npos) << err.what();
        }
    }
}

// Apart from their depth these texts are well formed, so BadExpression can only come from a limit
// on nesting. Without such a limit, a parser that recurses once per level could exhaust the stack,
// which no catch block can handle.
TEST(ExprConditions, DeepNestingIsAnErrorNotACrash)
{
    TestRecord rec({{"TN", 'N', 6}});
    std::string parens = std::string(100000, '(') + "1" + std::string(100000, ')');
    std::string minus = std::string(100000, '-') + "1";
    std::string nots = std::string(100000, '!') + ".T.";
    // This text has no brackets, but each + takes the sum so far as its left operand, so its tree
    // would be 100000 levels deep. A limit that counted only brackets would miss it.
    std::string chain = "1";
    for (int i = 0; i < 100000; ++i)
        chain += "+1";
    std::string calls;
    for (int i = 0; i < 50000; ++i)
        calls += "abs(";
    calls += "1" + std::string(50000, ')');
    // Pointers are used so that the long strings aren't copied into the list.
    for (const std::string *text : {&parens, &minus, &nots, &chain, &calls}) {
        try {
            compileExpr(*text, rec);
            ADD_FAILURE() << "compiled";
        } catch (const Error &err) {
            EXPECT_EQ(err.code, ErrorCode::BadExpression);
        }
    }
    // Moderate nesting is fine.
    EXPECT_EQ(
        show(compileExpr(std::string(50, '(') + "2" + std::string(50, ')') + "*TN", rec).eval(rec)),
        "N:0");
}

// The same UTF-8 source text must match under either code page, which holds only if the literal is
// converted to the bytes the record stores. The comparison runs with EXACT off because the literal
// is just the beginning of the name.
TEST(ExprConditions, LiteralsAreConvertedToTheTableCodePage)
{
    for (CodePage cp : {CodePage::Cp866, CodePage::Cp1251}) {
        TestRecord rec({{"NAME", 'C', 20}}, cp);
        rec.set("NAME", "Пётр «Первый»");
        // Typographic quotes the code page lacks stand for plain ones, both in the stored
        // text and in the literal.
        Expr e = compileExpr("NAME = \"Пётр «Пер\"", rec);
        EXPECT_TRUE(e.evalBool(rec, EvalOptions{false}));
        // Evaluated text is in the table's code page and is turned back to UTF-8 here. Each of the
        // four Cyrillic letters takes two bytes, hence the 8. The Ё matters: in both code pages it
        // lies outside the main run of letters, so a fixed offset for changing case would get it
        // wrong.
        EXPECT_EQ(toUtf8(compileExpr("upper(NAME)", rec).eval(rec).str, cp).substr(0, 8), "ПЁТР");
    }
}

// The delimiter is the first one that the text allows: double quotes, then single quotes, then
// square brackets if there is no closing bracket. When none fits, the text is split at its double
// quotes and joined with CHR(34), so a"b'c] becomes "a"+CHR(34)+"b'c]". A quote at either end
// leaves no empty piece beside it.
TEST(ExprConditions, QuotedLiteralsReadBackAsTheText)
{
    struct Case
    {
        const char *text;
        const char *quoted;
    } cases[] = {
        {"abc", "\"abc\""},
        {"a\"b", "'a\"b'"},
        {"a\"b'c", "[a\"b'c]"},
        {"a\"b'c]", "\"a\"+CHR(34)+\"b'c]\""},
        {"\"']", "CHR(34)+\"']\""},
        {"x'\"]\"", "\"x'\"+CHR(34)+\"]\"+CHR(34)"},
        {"", "\"\""},
        {"Ёлка \"зелёная\"", "'Ёлка \"зелёная\"'"},
    };
    TestRecord rec({{"NAME", 'C', 20}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        std::string q = quoteLiteral(c.text);
        EXPECT_EQ(q, c.quoted);
        // Compiling the quoted form checks the round trip as well as the spelling: the value must
        // equal the original text, including where it is a sum of several pieces.
        Value v = compileExpr(q, rec).eval(rec);
        EXPECT_EQ(toUtf8(v.str, CodePage::Cp866), c.text);
    }
}

// A default-constructed Expr can be asked for valid() and type() without an exception, but
// evaluating it throws. The last check differs: NAME compiles as text, and only its use as a
// condition is refused.
TEST(ExprConditions, EmptyExpressionObjectReportsErrors)
{
    TestRecord rec({{"NAME", 'C', 20}});
    Expr none;
    EXPECT_FALSE(none.valid());
    EXPECT_EQ(none.type(), ExprType::Error);
    EXPECT_THROW(none.eval(rec), Error);
    EXPECT_THROW(none.evalBool(rec), Error);
    // A non-logical expression used as a condition.
    EXPECT_THROW(compileExpr("NAME", rec).evalBool(rec), Error);
}

} // namespace

namespace {

// Random texts from the language's own pieces: each either compiles and evaluates or gives
// an xbase::Error; nothing else may happen (run under the sanitizers in CI).
TEST(ExprConditions, RandomTextsGiveErrorsNeverCrashes)
{
    // Many pieces are deliberately incomplete: open brackets, lone quotes, function names with no
    // closing bracket. The last two are bytes that don't form a whole UTF-8 character, so the
    // conversion of literals meets malformed input too.
    static const char *const pieces[] = {
        "FIO",
        "TN",
        "DAT",
        "PPK",
        "NOTE",
        "PARM->",
        "PARM.",
        "X->",
        "(",
        ")",
        ",",
        "+",
        "-",
        "*",
        "/",
        "%",
        "**",
        "^",
        "=",
        "==",
        "<>",
        "#",
        "!=",
        "<",
        ">",
        "<=",
        ">=",
        "$",
        "!",
        " and ",
        " or ",
        " not ",
        ".and.",
        ".or.",
        ".not.",
        ".T.",
        ".F.",
        "\"ab\"",
        "'",
        "\"",
        "[x]",
        "[",
        "{}",
        "{15.03.2024}",
        "{^2024-01-01}",
        "{",
        "0",
        "1",
        "-1",
        "2.5",
        ".5",
        "300",
        "str(",
        "upper(",
        "alltrim(",
        "padl(",
        "substr(",
        "iif(",
        "at(",
        "rat(",
        "dtos(",
        "dtoc(",
        "ctod(",
        "val(",
        "transform(",
        "left(",
        "right(",
        "len(",
        "empty(",
        "min(",
        "max(",
        "between(",
        "inlist(",
        "replicate(",
        "space(",
        "chr(",
        "round(",
        "mod(",
        "int(",
        "strzero(",
        "deleted()",
        "recno()",
        "\"@!\"",
        "\"999.99\"",
        " ",
        ".",
        "ё",
        "\xff",
        "\xd0",
    };
    TestRecord rec(
        {{"FIO", 'C', 20}, {"TN", 'N', 6}, {"DAT", 'D', 8}, {"PPK", 'L', 1}, {"NOTE", 'M', 10}});
    rec.set("FIO", "Ёжиков").set("TN", "42").set("DAT", "20240315").set("NOTE", "memo");
    TestAliases aliases;
    aliases.add("PARM", rec);
    // A fixed seed makes every run produce the same sequence, so a failure can be repeated.
    uint32_t seed = 12345;
    // A linear congruential generator; the unsigned arithmetic wraps by definition. The lowest
    // bits of such a generator repeat after short periods, so they are shifted out before the
    // remainder is taken. n must not be zero.
    auto rnd = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    int compiled = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        // Joins 1 to 12 pieces; the count is drawn once, before the first pass.
        for (uint32_t k = 1 + rnd(12); k > 0; --k)
            text += pieces[rnd(sizeof pieces / sizeof pieces[0])];
        try {
            Expr e = compileExpr(text, rec, &aliases);
            // Counted before eval, so a text that compiles but fails during evaluation is
            // included.
            ++compiled;
            // This draw happens only for texts that compile, so a change in what the compiler
            // accepts also changes the texts generated after it.
            e.eval(rec, EvalOptions{rnd(2) == 1});
            EXPECT_EQ(typeOfExpr(text, rec, &aliases), e.type());
        } catch (const Error &) {
            // An error has two permitted sources: the text doesn't compile, and typeOfExpr says
            // so, or it compiles and eval threw. In the second case the text is compiled again,
            // and an exception from that would leave this handler and fail the test.
            EXPECT_EQ(typeOfExpr(text, rec, &aliases) == ExprType::Error ||
                          compileExpr(text, rec, &aliases).valid(),
                      true);
        }
    }
    // Without a minimum, the test would also pass if every text were rejected and eval never ran.
    EXPECT_GT(compiled, 100) << "the generator should also produce valid expressions";
}

} // namespace
