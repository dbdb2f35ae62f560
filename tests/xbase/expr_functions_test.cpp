// The functions and operators with their edge cases, evaluated on one record.
#include "expr_test_record.h"

#include "xbase/error.h"

#include <gtest/gtest.h>

using namespace xbase;
using namespace xbase::test;

namespace {

// Builds the one record that every case run through check() reads, so each expected text below
// depends on these widths and values; changing one here means recomputing the cases that name the
// field.
TestRecord makeRecord()
{
    // EMPTYNOTE is never given a value, so empty(EMPTYNOTE) has an unfilled memo to test beside
    // the filled NOTE.
    TestRecord rec({{"FIO", 'C', 20},
                    {"TN", 'N', 6},
                    {"SM", 'N', 15, 2},
                    {"DAT", 'D', 8},
                    {"PPK", 'L', 1},
                    {"NOTE", 'M', 10},
                    {"EMPTYNOTE", 'M', 10}});
    // The name has 6 letters in a field of 20, so upper(FIO) keeps 14 trailing blanks and len(FIO)
    // is 20, while trim(FIO) gives the bare name.
    rec.set("FIO", "Ёжиков").set("TN", "42").set("SM", "1234.50").set("DAT", "20240315");
    rec.set("PPK", "T").set("NOTE", "Примечание к записи");
    // These two back the recno() and deleted() cases; neither is a field of the table.
    rec.setRecno(7).setDeleted(true);
    return rec;
}

struct Case
{
    const char *expr;
    const char *want; // show(): "C:text", "N:number", "D:YYYYMMDD", "L:T"
};

// Compiles and evaluates each expression on a fresh makeRecord(), then compares the value as
// show() prints it, type letter included, so a right value of the wrong type fails too.
void check(const std::vector<Case> &cases)
{
    TestRecord rec = makeRecord();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expr);
        // Both compiling and evaluating may throw. Catching inside the loop turns an Error into a
        // failure of that one case, and the remaining cases still run.
        try {
            Expr e = compileExpr(c.expr, rec);
            Value v = e.eval(rec);
            EXPECT_EQ(show(v), c.want);
            EXPECT_EQ(v.type, e.type()); // the static type is the value's type
        } catch (const Error &err) {
            ADD_FAILURE() << err.what();
        }
    }
}

// Numbers to fixed-width text and back. STR right-aligns in the width, 10 with no decimals unless
// given, and fills the width with stars when the integer part does not fit. STRZERO puts the sign
// before the zeros, so -5 in 4 is -005. VAL reads the leading number and stops at the first
// character that cannot continue it: "1 234" gives 1.
TEST(ExprFunctions, StrStrzeroAndVal)
{
    check({
        {"str(17,6)", "C:    17"},
        {"str(-5,3)", "C: -5"},
        {"str(1234567,6)", "C:******"},
        {"str(2-0,1)", "C:2"},
        {"str(0)", "C:         0"},
        {"str(3.14159,6,2)", "C:  3.14"},
        {"str(2.5)", "C:         3"}, // half away from zero
        {"str(-2.5)", "C:        -3"},
        {"str(1.005,5,2)", "C: 1.01"},  // the decimal 1.005, not the binary 1.00499...
        {"str(3.14159,4,3)", "C:3.14"}, // decimals give way before the integer part
        {"str(-0.001,5,2)", "C: 0.00"}, // no minus sign on zero
        {"str(123,2)", "C:**"},
        {"str(SM,10,2)", "C:   1234.50"},
        {"str(SM,6)", "C:  1235"},
        {"str(10**300,10)", "C:**********"},
        {"strzero(-5,4)", "C:-005"},
        {"strzero(42,5)", "C:00042"},
        {"strzero(1.5,5,1)", "C:001.5"},
        {"strzero(123456,3)", "C:***"},
        {"val(\"  12.5abc\")", "N:12.5"},
        {"val(\"1 234\")", "N:1"},
        {"val(\"\")", "N:0"},
        {"val(\"abc\")", "N:0"},
        {"val(\"-3.\")", "N:-3"},
        {"val(\".5\")", "N:0.5"},
        {"val(\"12345678901234567890123\")", "N:1.23456789012346e+22"},
    });
}

// A text that is not a real calendar date becomes the empty date instead of an error, and
// arithmetic on the empty date leaves it empty. The day counts cross the leap day of 2024: 1 March
// minus 1 is 29 February, and 1 March minus 1 February is 29. A two-digit year 05 reads as 1905.
TEST(ExprFunctions, Dates)
{
    check({
        {"dtos({15.03.2024})", "C:20240315"},
        {"dtos({})", "C:        "},
        {"DTOS(DAT)", "C:20240315"},
        {"dtoc({05.01.2023})", "C:05.01.2023"},
        {"dtoc({})", "C:  .  .    "},
        {"dtoc({05.01.2023},1)", "C:20230105"},
        {"ctod(\"31.02.2005\")", "D:"},
        {"ctod(\"29.02.2024\")", "D:20240229"},
        {"ctod(\"29.02.2023\")", "D:"},
        {"ctod(\"1.2.2024\")", "D:20240201"},
        {"ctod(\"01.02.05\")", "D:19050201"},
        {"ctod(\"\")", "D:"},
        {"ctod(\"  .  .    \")", "D:"},
        {"ctod(\"hello\")", "D:"},
        {"day(DAT)", "N:15"},
        {"month(DAT)", "N:3"},
        {"year(DAT)", "N:2024"},
        {"year({})", "N:0"},
        {"{31.01.2024}+1", "D:20240201"},
        {"1+{31.12.2023}", "D:20240101"},
        {"{01.03.2024}-1", "D:20240229"},
        {"{01.03.2024}-{01.02.2024}", "N:29"},
        {"{}+1", "D:"},
        {"{^2024-03-15}", "D:20240315"},
        {"DAT+365", "D:20250315"},
    });
}

// Lengths and positions count characters, not UTF-8 bytes: len("ёж") is 2. SUBSTR takes start 0 as
// 1 and a negative start from the end, so -2 of "abcdef" starts at "e", and -9 of "abc" stops at
// the first character. Too large a count gives what there is; a zero or negative one gives empty
// text.
TEST(ExprFunctions, TextFunctions)
{
    // Some results follow rules that are easy to break: PADC puts the odd fill character on the
    // right, padding to less than the text keeps its left part even for PADL, AT counts
    // overlapping matches ("aa" is found again at 2 in "aaaa"), and the minus operator moves the
    // left side's trailing blanks to the end, keeping the total length.
    check({
        {"upper(\"ёлка abc\")", "C:ЁЛКА ABC"},
        {"lower(\"ЁЖИК Abc\")", "C:ёжик abc"},
        {"upper(FIO)", "C:ЁЖИКОВ              "},
        {"alltrim(\"  a b  \")", "C:a b"},
        {"ltrim(\"  a \")", "C:a "},
        {"rtrim(\"  a \")", "C:  a"},
        {"trim(FIO)", "C:Ёжиков"},
        {"left(\"abc\",2)", "C:ab"},
        {"left(\"abc\",0)", "C:"},
        {"left(\"abc\",-1)", "C:"},
        {"left(\"abc\",5)", "C:abc"},
        {"right(\"abc\",2)", "C:bc"},
        {"right(\"abc\",9)", "C:abc"},
        {"right(\"abc\",-2)", "C:"},
        {"substr(\"abcdef\",2,3)", "C:bcd"},
        {"substr(\"abcdef\",3)", "C:cdef"},
        {"substr(\"abc\",5)", "C:"},
        {"substr(\"abc\",2,0)", "C:"},
        {"substr(\"abc\",2,-1)", "C:"},
        {"substr(\"abcdef\",5,10)", "C:ef"},
        {"substr(\"abcdef\",0,2)", "C:ab"},
        {"substr(\"abcdef\",-2)", "C:ef"},
        {"substr(\"abcdef\",-2,1)", "C:e"},
        {"substr(\"abc\",-9)", "C:abc"},
        {"PadL(alltrim(\"3-О\"),10,\"0\")", "C:00000003-О"},
        {"padr(\"ab\",4)", "C:ab  "},
        {"padc(\"ab\",5,\"*\")", "C:*ab**"},
        {"padl(\"abcdef\",3)", "C:abc"},
        {"padr(\"x\",0)", "C:"},
        {"padl(12.5,6)", "C:  12.5"},
        {"padl(7,3,\"0\")", "C:007"},
        {"padl(SM,9)", "C:  1234.50"},
        {"padl({15.03.2024},12)", "C:  15.03.2024"},
        {"padl(\"a\",3,\"\")", "C:  a"},
        {"at(\"b\",\"abcb\")", "N:2"},
        {"at(\"b\",\"abcb\",2)", "N:4"},
        {"at(\"b\",\"abcb\",3)", "N:0"},
        {"at(\"x\",\"abc\")", "N:0"},
        {"at(\"\",\"abc\")", "N:0"},
        {"at(\"aa\",\"aaaa\",2)", "N:2"},
        {"at(\"B\",\"abc\")", "N:0"},
        {"rat(\"b\",\"abcb\")", "N:4"},
        {"rat(\"b\",\"abcb\",2)", "N:2"},
        {"rat(\"b\",\"abcb\",3)", "N:0"},
        {"rat(\"abcd\",\"abc\")", "N:0"},
        {"at(\"ОКЛ\",upper(\"оклад\"))", "N:1"},
        {"len(\"abc\")", "N:3"},
        {"len(\"\")", "N:0"},
        {"len(FIO)", "N:20"},
        {"len(\"ёж\")", "N:2"},
        {"chr(65)", "C:A"},
        {"chr(34)", "C:\""},
        {"asc(\"A\")", "N:65"},
        {"asc(\"\")", "N:0"},
        {"space(3)", "C:   "},
        {"space(-1)", "C:"},
        {"replicate(\"ab\",3)", "C:ababab"},
        {"replicate(\"ab\",0)", "C:"},
        {"\"ab  \"-\"cd\"", "C:abcd  "},
        {"\"ab\"+\"cd\"", "C:abcd"},
        {"\"  \"-\"x\"", "C:x  "},
        {"len(NOTE)", "N:19"},
        {"upper(left(NOTE,10))", "C:ПРИМЕЧАНИЕ"},
        {"\"запис\" $ NOTE", "L:T"},
    });
}

// Without a picture a number shows its own decimals, so SM keeps both of its field's. With one,
// the result is as wide as the picture: a comma with no digit before it becomes a blank, and a
// number whose digits or minus sign do not fit gives stars, as -123 does in "999".
TEST(ExprFunctions, TransformWithAndWithoutPicture)
{
    check({
        {"transform(1234.5)", "C:1234.5"},
        {"transform(SM)", "C:1234.50"},
        {"transform(TN)", "C:42"},
        {"transform(10/4)", "C:2.50"},
        {"transform({15.03.2024})", "C:15.03.2024"},
        {"transform(.t.)", "C:.T."},
        {"transform(\"abc\",\"@!\")", "C:ABC"},
        {"transform(\"ёж\",\"@!\")", "C:ЁЖ"},
        {"transform(1234.5,\"9,999.99\")", "C:1,234.50"},
        {"transform(34.5,\"9,999.99\")", "C:   34.50"},
        {"transform(5,\"999\")", "C:  5"},
        {"transform(-5,\"999\")", "C: -5"},
        {"transform(-123,\"999\")", "C:***"},
        {"transform(12345,\"999\")", "C:***"},
        {"transform(0.5,\"9.99\")", "C:0.50"},
        {"transform(\"1234\",\"99.99\")", "C:12.34"},
    });
    TestRecord rec = makeRecord();
    // These pictures are constants, so a picture that is unknown or does not suit the value's type
    // is already refused when the expression is compiled.
    for (const char *text :
         {"transform(1,\"@Z\")", "transform(1,\"XX\")", "transform({},\"99\")"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(typeOfExpr(text, rec), ExprType::Error);
    }
    // A picture known only at evaluation is checked then.
    Expr e = compileExpr("transform(1, trim(FIO))", rec);
    // The compile above stands outside the try on purpose: it has to succeed, and only eval() may
    // raise the error, once trim(FIO) has yielded a text that is no picture.
    try {
        e.eval(rec);
        ADD_FAILURE() << "evaluated";
    } catch (const Error &err) {
        EXPECT_EQ(err.code, ErrorCode::BadExpression);
    }
}

// MOD takes the sign of the divisor, so mod(-7,3) is 2 and mod(7,-3) is -2, while INT drops the
// fraction toward zero. The power operator binds tighter than unary minus: -2**2 is -(2**2) = -4.
// Texts compare by character before length, so "b" is greater than "ab".
TEST(ExprFunctions, NumbersLogicAndRecord)
{
    // ROUND works on the decimal value, as STR does: 1.005 to 2 places is 1.01. Negative places
    // round to the left of the point, so 1234 to -2 gives 1200.
    check({
        {"int(-2.7)", "N:-2"},
        {"int(2.7)", "N:2"},
        {"round(2.5,0)", "N:3"},
        {"round(-2.5,0)", "N:-3"},
        {"round(1.005,2)", "N:1.01"},
        {"round(1234,-2)", "N:1200"},
        {"abs(-3)", "N:3"},
        {"ceiling(1.2)", "N:2"},
        {"floor(-1.2)", "N:-2"},
        {"min(3,1,2)", "N:1"},
        {"max(\"a\",\"b\")", "C:b"},
        {"max(\"b\",\"ab\")", "C:b"},
        {"max({01.01.2024},{02.01.2024})", "D:20240102"},
        {"mod(-7,3)", "N:2"},
        {"mod(7,-3)", "N:-2"},
        {"7%3", "N:1"},
        {"10/4", "N:2.5"},
        {"2**3", "N:8"},
        {"2^3", "N:8"},
        {"-2**2", "N:-4"},
        {"2+3*4", "N:14"},
        {"(2+3)*4", "N:20"},
        {"12. + .5", "N:12.5"},
        {"-TN", "N:-42"},
        {"+TN", "N:42"},
        {"between(5,1,10)", "L:T"},
        {"between(11,1,10)", "L:F"},
        {"between(\"b\",\"a\",\"c\")", "L:T"},
        {"inlist(2,1,2,3)", "L:T"},
        {"inlist(\"x\",\"a\",\"b\")", "L:F"},
        {"iif(.t.,\"a\",\"b\")", "C:a"},
        {"iif(1>2,1,2)", "N:2"},
        {"iif(.t.,1,1/0)", "N:1"}, // the other branch is not evaluated
        {"empty(\"   \")", "L:T"},
        {"empty(\"\")", "L:T"},
        {"empty(\" a\")", "L:F"},
        {"empty(0)", "L:T"},
        {"empty(TN)", "L:F"},
        {"empty({})", "L:T"},
        {"empty(.f.)", "L:T"},
        {"empty(EMPTYNOTE)", "L:T"},
        {"empty(NOTE)", "L:F"},
        {"deleted()", "L:T"},
        {"recno()", "N:7"},
        {"not PPK", "L:F"},
        {".not. PPK", "L:F"},
        {"!PPK", "L:F"},
        {".T. or .F. and .F.", "L:T"}, // AND binds tighter
        {"not .F. and .F.", "L:F"},    // NOT binds tighter than AND
        {"not 1 = 2", "L:T"},          // and looser than =
    });
}

// Four letters are enough to name each of the longer functions here, in any case; three are not,
// as "sub" shows.
TEST(ExprFunctions, NamesInAnyCaseAndByUniquePrefix)
{
    check({
        {"Upper(\"a\")", "C:A"},
        {"dToS({15.03.2024})", "C:20240315"},
        {"subs(\"abc\",2)", "C:bc"},
        {"ALLT(\"  a \")", "C:a"},
        {"tran(5)", "C:5"},
        {"repl(\"z\",2)", "C:zz"},
        {"strz(5,3)", "C:005"},
    });
    TestRecord rec = makeRecord();
    // Too short to name a function, or naming none.
    for (const char *text : {"sub(\"abc\",2)", "nosuch(1)"})
        EXPECT_EQ(typeOfExpr(text, rec), ExprType::Error) << text;
}

// NaN and huge numbers must be caught before they become an integer count, since converting them
// directly is undefined behaviour in C++. The cases pin what comes out: NaN acts as 0 for a count
// or position, a huge count as "all of it", and a date moved out of range becomes empty.
TEST(ExprFunctions, NumbersOutOfEveryRangeStayHarmless)
{
    // (-8)**0.5 has no value (NaN); 10**300 fits no count.
    check({
        {"left(\"abc\",(-8)**0.5)", "C:"},
        {"right(\"abc\",10**300)", "C:abc"},
        {"substr(\"abcdef\",10**300)", "C:"},
        {"substr(\"abcdef\",-(10**300))", "C:abcdef"},
        {"substr(\"abcdef\",(-8)**0.5,2)", "C:ab"},
        {"at(\"b\",\"abc\",10**300)", "N:0"},
        {"padl(\"a\",(-8)**0.5)", "C:"},
        {"{01.01.2024}+(-8)**0.5", "D:"},
        {"{01.01.2024}+10**300", "D:"},
        {"{01.01.2024}-10**7", "D:"},
        {"str((-8)**0.5,5)", "C:*****"},
        {"str(10**300,5,2)", "C:*****"},
        {"round(2.5,(-8)**0.5)", "N:2.5"},
    });
    TestRecord rec({{"T", 'T', 8}});
    // The expected value is built with an explicit count because a text literal holding one zero
    // byte would read as empty.
    EXPECT_EQ(compileExpr("chr((-8)**0.5)", rec).eval(rec).str, std::string(1, '\0'));
    // The first four bytes are little-endian 0x7FFFFFFF, the largest signed 32-bit number. The
    // length 8 is passed because the zero bytes would otherwise end the string early.
    rec.setRaw("T", std::string("\xff\xff\xff\x7f\0\0\0\0", 8)); // a damaged day number
    EXPECT_EQ(show(compileExpr("T", rec).eval(rec)), "D:");
    // Adding 1 to that day must not overflow either; the sum is again the empty date, which DTOC
    // prints as blanks between the dots.
    EXPECT_EQ(show(compileExpr("dtoc(T+1)", rec).eval(rec)), "C:  .  .    ");
}

// Unlike the harmless cases above, a zero divisor or a result text of excessive size has no usable
// value, so evaluation throws BadValue.
TEST(ExprFunctions, RunTimeFaultsAreErrors)
{
    TestRecord rec = makeRecord();
    // This local Case hides the outer one, because here an error code is expected and not a shown
    // value.
    struct Case
    {
        const char *expr;
        ErrorCode code;
    } cases[] = {
        {"1/0", ErrorCode::BadValue},
        {"mod(5,0)", ErrorCode::BadValue},
        {"TN/(TN-42)", ErrorCode::BadValue},
        {"space(10**12)", ErrorCode::BadValue},
        {"replicate(\"abc\",10**7)", ErrorCode::BadValue},
        {"padl(\"a\",10**9)", ErrorCode::BadValue},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expr);
        // Compiled outside the try: even 1/0 has to compile, and the fault may appear only in
        // eval().
        Expr e = compileExpr(c.expr, rec);
        try {
            e.eval(rec);
            ADD_FAILURE() << "evaluated";
        } catch (const Error &err) {
            EXPECT_EQ(err.code, c.code);
        }
    }
}

// Field types stored as binary are filled through setRaw() with their exact bytes. G is left
// unfilled and has to read as empty text.
TEST(ExprFunctions, OtherFieldTypesReadAsTheirValues)
{
    TestRecord rec(
        {{"I", 'I', 4}, {"Y", 'Y', 8}, {"B", 'B', 8, 2}, {"F", 'F', 10, 3}, {"G", 'G', 10}});
    rec.setRaw("I", std::string("\xD6\xFF\xFF\xFF", 4));     // -42
    // Stored as an integer scaled by 10000, low byte first: 0x2710 is 10000.
    rec.setRaw("Y", std::string("\x10\x27\0\0\0\0\0\0", 8)); // 10000 / 10000 = 1
    double d = 2.25;
    // Copies the double's own bytes. 2.25 is exact in binary, so the comparison involves no
    // rounding.
    rec.setRaw("B", std::string(reinterpret_cast<const char *>(&d), 8));
    rec.set("F", "-1.125");
    struct Case
    {
        const char *expr;
        const char *want;
    } cases[] = {{"I", "N:-42"}, {"Y", "N:1"}, {"B", "N:2.25"}, {"F", "N:-1.125"}, {"G", "C:"}};
    for (const Case &c : cases)
        EXPECT_EQ(show(compileExpr(c.expr, rec).eval(rec)), c.want) << c.expr;
}

} // namespace
