// Index key expressions: every key shape the program builds, their fixed length taken from a
// blank record, the key rules (length 1..240, no DATE()/TIME(), the error text), and key
// building without allocation.
#include "expr_test_record.h"

#include "xbase/error.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace {
// Initialized with a constant, so it is ready before any dynamic initializer of the program can
// call operator new.
std::atomic<long> g_allocations{0};
}

// Counts heap allocations so that a test can show key building does none.
void *operator new(std::size_t n)
{
    // Relaxed order is enough: only the total matters, and no other data is published through it.
    // The replacement is global, so allocations of the libraries, the test framework and any other
    // thread that go through this operator are counted too. Direct malloc calls are not.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like running out of memory, so a request for
    // nothing asks for one byte.
    if (void *p = std::malloc(n ? n : 1))
        return p;
    // Plain operator new must throw on failure and not return null, because callers use the result
    // unchecked.
    throw std::bad_alloc();
}
// Has to be replaced together with operator new, since the memory comes from malloc and must go
// back through free.
void operator delete(void *p) noexcept
{
    std::free(p);
}
// The compiler may call the sized form when it knows the size, so it must end in the same free.
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

using namespace xbase;
using namespace xbase::test;

namespace {

// One key expression with the key expected on the current record and its fixed length.
struct KeyCase
{
    const char *expr;
    std::string key; // UTF-8, as it reads back from the table's code page
    int length;      // on a blank record
};

// Checks an expression on two routes: evalKey() fills a buffer for the index, eval() gives the
// ordinary value, and both must agree byte for byte. Every expression passed in must therefore
// already give its blank-record length on this record, without padding or cutting.
void checkKeys(TestRecord &rec, const std::vector<KeyCase> &cases)
{
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.expr);
        // The true option compiles the text as an index key, which applies the key rules and fixes
        // the length.
        Expr e = compileExpr(c.expr, rec, nullptr, CompileOptions{true});
        EXPECT_EQ(e.type(), ExprType::Char);
        // The record is already filled here, yet the length has to be that of a blank one; the two
        // agree because each part of the expression has a constant width.
        EXPECT_EQ(e.resultLength(), c.length);
        std::string key;
        e.evalKey(rec, key);
        EXPECT_EQ(toUtf8(key, rec.codePage()), c.key);
        // The key is in the table's single-byte code page, so its size in bytes equals the number
        // of characters.
        EXPECT_EQ(int(key.size()), c.length);
        // The key is the value of the expression.
        EXPECT_EQ(e.eval(rec).str, key);
    }
}

// Pads UTF-8 text with blanks to a number of characters. std::setw or a plain size() would count
// bytes: "ДОК" is 6 bytes but 3 characters, so pad("ДОК", 20) adds 17 blanks.
std::string pad(const std::string &utf8, size_t chars)
{
    size_t n = 0;
    // Bytes of the form 10xxxxxx continue a character; counting all the others counts characters.
    for (unsigned char ch : utf8)
        n += (ch & 0xC0) != 0x80;
    // The test before the subtraction keeps the unsigned difference from wrapping; a text already
    // long enough is returned as it is.
    return utf8 + std::string(chars > n ? chars - n : 0, ' ');
}

// Fields enter a key at full width, so lengths simply add up: MES+IDDOC+NUMDOC is 2+20+10 = 32.
TEST(ExprKeys, StatementAndOrderTables)
{
    TestRecord ved({{"MES", 'C', 2},
                    {"IDDOC", 'C', 20},
                    {"NUMDOC", 'C', 10},
                    {"DATDOC", 'D', 8},
                    {"NP", 'N', 5},
                    {"NAME", 'C', 30}});
    ved.set("MES", "03").set("IDDOC", "ДОК").set("NUMDOC", "12").set("DATDOC", "20240315");
    ved.set("NP", "7").set("NAME", "Иванов");
    checkKeys(ved, {
                       {"MES+IDDOC+NUMDOC", "03" + pad("ДОК", 20) + pad("12", 10), 32},
                       {"MES+dtos(DATDOC)", "0320240315", 10},
                       {"MES+str(NP,5)", "03    7", 7},
                       {"MES+NAME", "03" + pad("Иванов", 30), 32},
                   });

    TestRecord kadrs({{"DATP", 'D', 8},
                      {"NUMP", 'C', 10},
                      {"TN", 'N', 6},
                      {"FIO", 'C', 50},
                      {"PARENT", 'C', 10}});
    kadrs.set("DATP", "20230105").set("NUMP", "3-О").set("TN", "1234");
    kadrs.set("FIO", "ёжиков пётр").set("PARENT", "ОТД1");
    // PADL after ALLTRIM gives a constant 10 whatever the number holds: "3-О" gets 7 zeros, and a
    // blank one gives 10 zeros. That is what makes a trimmed field usable in a key.
    checkKeys(kadrs,
              {
                  {"dtos(DATP)+PadL(alltrim(NUMP),10,\"0\")", "2023010500000003-О", 18},
                  {"str(TN,6)+dtos(DATP)", "  123420230105", 14},
                  {"upper(FIO)+dtos(DATP)", pad("ЁЖИКОВ ПЁТР", 50) + "20230105", 58},
                  {"NUMP+dtos(DATP)", pad("3-О", 10) + "20230105", 18},
                  {"left(dtos(DATP),4)+PadL(alltrim(NUMP),10,\"0\")", "202300000003-О", 14},
                  {"PARENT+PadL(alltrim(NUMP),10,\"0\")", pad("ОТД1", 10) + "00000003-О", 20},
              });
}

// STR right-aligns its number, and a blank sorts before a digit, so for non-negative numbers of
// one width the byte order of the keys is the numeric order: " 12" comes before "300".
TEST(ExprKeys, PayTablesWithNumericParts)
{
    TestRecord zar({{"NP", 'N', 5},
                    {"NC", 'N', 3},
                    {"VOP", 'N', 3},
                    {"TN", 'N', 6},
                    {"FIO", 'C', 50},
                    {"NUMDOC", 'C', 10},
                    {"MES", 'C', 2}});
    zar.set("NP", "1").set("NC", "12").set("VOP", "300").set("TN", "123456");
    zar.set("FIO", "Щукин").set("NUMDOC", "A-1").set("MES", "11");
    checkKeys(zar, {
                       {"str(TN,6)+str(VOP,3)+str(NP,5)+NUMDOC", "123456300    1A-1       ", 24},
                       {"upper(FIO)", pad("ЩУКИН", 50), 50},
                       {"str(NC,3)+str(TN,6)+str(VOP,3)", " 12123456300", 12},
                       {"str(VOP,3)+str(TN,6)", "300123456", 9},
                       {"str(NP,5)+str(TN,6)", "    1123456", 11},
                       {"str(NP,5)+upper(FIO)", "    1" + pad("ЩУКИН", 50), 55},
                       {"MES+str(NP,5)+str(TN,6)", "11    1123456", 13},
                       {"str(TN,6)+MES+str(VOP,3)", "12345611300", 11},
                   });

    TestRecord sprvop({{"VOP", 'N', 3},
                       {"NAMEO", 'C', 40},
                       {"COD", 'N', 10},
                       {"PARENT", 'N', 10},
                       {"IS_FOLDER", 'N', 1}});
    sprvop.set("VOP", "12").set("NAMEO", "Оклад").set("COD", "100").set("PARENT", "5");
    sprvop.set("IS_FOLDER", "1");
    // The middle part is 2-1 = 1 for this record, so PARENT 5 gives nine blanks and "5", then "1",
    // then " 12": 10+1+3 = 14 bytes.
    checkKeys(sprvop, {
                          {"str(VOP,3)", " 12", 3},
                          {"upper(NAMEO)", pad("ОКЛАД", 40), 40},
                          {"str(COD,10)", "       100", 10},
                          {"str(PARENT,10)+str(2-IS_FOLDER,1)+str(VOP,3)", "         51 12", 14},
                          {"str(PARENT,10)+str(2-IS_FOLDER,1)+upper(NAMEO)",
                           "         51" + pad("ОКЛАД", 40), 51},
                      });
    // Folders (IS_FOLDER 1) sort before items (0) under one parent.
    sprvop.set("IS_FOLDER", "0");
    // Now 2-0 = 2, and the only change in the key is that one digit.
    checkKeys(sprvop, {{"str(PARENT,10)+str(2-IS_FOLDER,1)+str(VOP,3)", "         52 12", 14}});
}

// Keys that take the left part of a field: LEFT fixes the width, so left(CODE,8)+upper(NAME) is
// 8+40 = 48 bytes and the same expression with 11 is 51.
TEST(ExprKeys, DirectoryAndAddressTables)
{
    TestRecord one({{"ID", 'C', 10}, {"NPP", 'N', 10}, {"CODC", 'C', 5}, {"NAME", 'C', 40}});
    one.set("ID", "ОТДЕЛ").set("NPP", "42").set("CODC", "A1").set("NAME", "бухгалтерия и учёт");
    checkKeys(one,
              {
                  {"ID+str(NPP,10)", pad("ОТДЕЛ", 10) + "        42", 20},
                  {"ID+CODC", pad("ОТДЕЛ", 10) + pad("A1", 5), 15},
                  {"ID+upper(left(NAME,20))", pad("ОТДЕЛ", 10) + pad("БУХГАЛТЕРИЯ И УЧЁТ", 20), 30},
              });

    TestRecord street({{"CODE", 'C', 17}, {"NAME", 'C', 40}});
    street.set("CODE", "77000000000123400").set("NAME", "Ленина");
    checkKeys(street, {
                          {"left(CODE,8)+upper(NAME)", "77000000" + pad("ЛЕНИНА", 40), 48},
                          {"left(CODE,11)+upper(NAME)", "77000000000" + pad("ЛЕНИНА", 40), 51},
                          {"left(CODE,2)+upper(NAME)", "77" + pad("ЛЕНИНА", 40), 42},
                      });

    // DAT is left unset at first so that the key of an empty date is covered.
    TestRecord holiday({{"DAT", 'D', 8}, {"NKAL", 'N', 3}, {"MES", 'C', 2}});
    holiday.set("NKAL", "2").set("MES", "05");
    checkKeys(holiday, {
                           {"DTOS(DAT)", "        ", 8}, // the empty date: blanks
                           {"str(NKAL,3)+MES", "  205", 5},
                       });
    // The same record with a date: the length stays 8, so empty and filled dates share one index
    // and the blanks sort first.
    holiday.set("DAT", "20240509");
    checkKeys(holiday, {{"DTOS(DAT)", "20240509", 8}});
}

// A number with decimals and a date in DTOC form: 10+12+10 = 32. The date begins with the day
// here, so such keys group equal dates but do not put them in calendar order.
TEST(ExprKeys, ReportWorkTableParts)
{
    TestRecord work(
        {{"FIELD1", 'C', 10}, {"FIELD2", 'N', 12, 2}, {"FIELD3", 'D', 8}, {"VOP", 'N', 3}});
    work.set("FIELD1", "Отдел").set("FIELD2", "1234.50").set("FIELD3", "20240315");
    work.set("VOP", "7");
    checkKeys(work, {
                        {"FIELD1+str(FIELD2,12,2)+dtoc(FIELD3)",
                         pad("Отдел", 10) + "     1234.50" + "15.03.2024", 32},
                        {"FIELD1+str(FIELD2,12,2)+str(VOP,3)",
                         pad("Отдел", 10) + "     1234.50" + "  7", 25},
                    });
}

TEST(ExprKeys, StrOfAFieldReadsLikeTheNumberItHolds)
{
    // The digits of the field are copied when they already are the number's text; anything
    // else is read as a number and formatted, so both give one result.
    struct Case
    {
        // What the field holds before padding; it need not be in the form that STR would write.
        const char *stored;
        const char *expr;
        const char *key;
    } cases[] = {
        {"12", "str(TN,6)", "    12"},   {"0012", "str(TN,6)", "    12"},
        {"-0", "str(TN,6)", "     0"},   {"", "str(TN,6)", "     0"},
        {"-45", "str(TN,6)", "   -45"},  {"12345678", "str(TN,6)", "******"},
        {"+5", "str(TN,6)", "     5"},   {"12", "str(TN,2)", "12"},
        {"123", "str(TN,2)", "**"},      {"1 2", "str(TN,6)", "     1"},
        {"12", "str(TN,6,0)", "    12"}, {"12", "str(TN,6,1)", "  12.0"},
        {"0", "str(TN,3)", "  0"},       {"7", "str(TN)", "         7"},
    };
    // Each case runs twice, as an ordinary expression and as a key, because the key may copy
    // digits directly. "0012" must lose its zeros, "-0" its sign, and "1 2" ends at the blank and
    // gives 1.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " " + c.expr);
        // Eight wide, so that "12345678" fits the field but not the 6 places of STR and has to
        // give stars.
        TestRecord rec({{"TN", 'N', 8}});
        rec.set("TN", c.stored);
        Value v = compileExpr(c.expr, rec).eval(rec);
        EXPECT_EQ(v.str, c.key);
        std::string key; // an index key takes its digits from the stored bytes too
        compileExpr(c.expr, rec, nullptr, CompileOptions{true}).evalKey(rec, key);
        EXPECT_EQ(key, c.key);
    }
}

// Keys of fields, UPPER and LOWER of fields and STR of integer fields, joined with +, are built
// straight from the record bytes: they must be what the expression gives, in either code page,
// and for a record too short to hold its fields (read as blank).
TEST(ExprKeys, KeysFromStoredBytesAreTheExpressionsValue)
{
    // Each expression uses FIO or NUMP, the fields that a record cut to 20 bytes cannot hold; the
    // check on the cut record below relies on this.
    const char *expressions[] = {"upper(FIO)",
                                 "lower(FIO)+NUMP",
                                 "str(TN,6)+upper(FIO+NUMP)",
                                 "str(TN,3)+str(VOP,3)+NUMP",
                                 "FIO",
                                 "str(TN,8)+lower(NUMP)"};
    // Values chosen to strain the direct copy: leading zeros, signs, a lone minus, a blank inside
    // a number, numbers too wide for their STR, and letters with unusual case pairs. Ö is in
    // neither code page, which does no harm, since both sides of each comparison read the same
    // stored bytes.
    struct Row
    {
        const char *tn, *vop, *fio, *nump;
    } rows[] = {
        {"1234", "7", "Ёлкин ёжик Щукин-Öst", "№ 17"},
        {"0012", "-0", "alpha BETA ё Ё", ""},
        {"", "-45", "", "x"},
        {"12345678", "+5", "ЯКОВЛЕВА ольга", "a b"},
        {"1 2", "0", "                    х", "Я"},
        {"-1234567", "-", "Ё", "-"},
        {"-0", "10", "", ""},
        {"10000000", "-1", "", ""},
    };
    // With a field after them the pieces are read and written in whole words; without one the
    // last of them ends the record.
    for (bool fieldAfter : {false, true}) {
        std::vector<FieldSpec> fields = {
            {"TN", 'N', 8}, {"VOP", 'N', 3}, {"FIO", 'C', 30}, {"NUMP", 'C', 5}};
        if (fieldAfter)
            fields.push_back({"REST", 'C', 10});
        // Counted anew for each layout, so the final check fails if either layout never takes the
        // direct route, in which case the comparison inside would prove nothing.
        int madeFromBytes = 0;
        // Two code pages, 8 rows and 6 expressions make 96 combinations for each layout.
        for (CodePage cp : {CodePage::Cp866, CodePage::Cp1251})
            for (const Row &r : rows)
                for (const char *text : expressions) {
                    SCOPED_TRACE(std::string(text) + " / " + r.fio + " / " + r.tn);
                    TestRecord rec(fields, cp);
                    rec.set("TN", r.tn).set("VOP", r.vop).set("FIO", r.fio).set("NUMP", r.nump);
                    // Filled with letters and not left blank, so that a byte read from beyond the
                    // last key field would show up in the key.
                    if (fieldAfter)
                        rec.set("REST", "ЯЯЯЯЯЯЯЯЯЯ");
                    Expr e = compileExpr(text, rec, nullptr, CompileOptions{true});
                    std::string key;
                    e.evalKey(rec, key);
                    EXPECT_EQ(key, e.eval(rec).str);
                    // The 8 spare bytes give whole-word writes room past the end of the key, and
                    // the Z filler exposes key bytes that were never written.
                    std::string bytes(size_t(e.resultLength()) + 8, 'Z');
                    // keyFromBytes() may decline by returning false, and the buffer then means
                    // nothing; evalKey() above has to be right in either case.
                    if (e.keyFromBytes(rec.record(), bytes.data())) {
                        ++madeFromBytes;
                        // Only the key's own length is compared, because the spare bytes may have
                        // been overwritten.
                        EXPECT_EQ(bytes.substr(0, size_t(e.resultLength())), e.eval(rec).str);
                    }
                    // A record cut short before its last field.
                    struct Short : TestRecord
                    {
                        using TestRecord::TestRecord;
                        // Overriding record() shortens what the expression sees while set() still
                        // fills the whole record underneath. The key fields take 8+3+30+5 = 46
                        // bytes, so 20 ends inside FIO.
                        std::string_view record() const override
                        {
                            return TestRecord::record().substr(0, 20);
                        }
                    } cut(fields, cp);
                    cut.set("TN", r.tn).set("VOP", r.vop).set("FIO", r.fio).set("NUMP", r.nump);
                    // The expression compiled for the full record is reused, as the fields and
                    // code page are the same. The string still holds the previous key, so
                    // evalKey() must replace it and not append.
                    e.evalKey(cut, key);
                    EXPECT_EQ(key, e.eval(cut).str);
                    // The direct route has to refuse a short record, or it would read past its
                    // end.
                    EXPECT_FALSE(e.keyFromBytes(cut.record(), bytes.data()));
                }
        EXPECT_GT(madeFromBytes, 0);
    }
}

// Every shared append keys its reserved row, a blank record, twice: blank numbers are 0 there,
// and the key comes straight from the bytes like any other.
TEST(ExprKeys, ABlankRecordKeysFromItsBytes)
{
    // No value is set, so the record stays blank; REST only makes sure that the key fields do not
    // end it.
    TestRecord rec({{"TN", 'N', 6}, {"VOP", 'N', 3}, {"FIO", 'C', 30}, {"REST", 'C', 10}});
    for (const char *text : {"str(TN,6)+str(VOP,3)+FIO", "str(VOP,5)+upper(FIO)", "str(TN,2)"}) {
        SCOPED_TRACE(text);
        Expr e = compileExpr(text, rec, nullptr, CompileOptions{true});
        std::string bytes(size_t(e.resultLength()) + 8, 'Z');
        // Here the direct route is required and not just permitted. ASSERT stops the test on
        // refusal, since the buffer would hold only filler.
        ASSERT_TRUE(e.keyFromBytes(rec.record(), bytes.data()));
        EXPECT_EQ(bytes.substr(0, size_t(e.resultLength())), e.eval(rec).str);
    }
}

// A key's length is fixed at compile time, but the value may be longer or shorter later, so
// evalKey() cuts it or fills it with blanks.
TEST(ExprKeys, LaterKeysArePaddedOrCutToTheBlankRecordLength)
{
    TestRecord rec({{"TN", 'N', 6}, {"FIO", 'C', 50}, {"NUMP", 'C', 10}});
    rec.set("TN", "5").set("FIO", "Кузнецова Анна").set("NUMP", "17");
    // With TN 5 the first case takes FIO, 50 wide, and cuts it to the 10 of NUMP, leaving
    // "Кузнецова" and one blank. The second takes NUMP and pads it from 10 to 50.
    struct Case
    {
        const char *expr;
        int length;
        const char *key;
    } cases[] = {
        // On a blank record TN is 0: the length is that of the branch taken then.
        {"iif(TN>0, FIO, NUMP)", 10, "Кузнецова "},
        {"iif(TN>0, NUMP, FIO)", 50, "17"},
        {"PadL(alltrim(NUMP),10,\"0\")", 10, "0000000017"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expr);
        Expr e = compileExpr(c.expr, rec, nullptr, CompileOptions{true});
        EXPECT_EQ(e.resultLength(), c.length);
        std::string key;
        e.evalKey(rec, key);
        EXPECT_EQ(int(key.size()), c.length);
        EXPECT_EQ(toUtf8(key, CodePage::Cp866), pad(c.key, size_t(c.length)));
    }
}

// The length of a key that is not text follows from its type and not from the field's width: TN is
// 6 wide but gives 8, the same as the computed TN*2+1.
TEST(ExprKeys, NonCharacterKeysHaveFixedLengths)
{
    TestRecord rec({{"TN", 'N', 6}, {"DAT", 'D', 8}, {"PPK", 'L', 1}});
    struct Case
    {
        const char *expr;
        ExprType type;
        int length;
    } cases[] = {
        {"TN", ExprType::Numeric, 8},
        {"DAT", ExprType::Date, 8},
        {"PPK", ExprType::Logical, 1},
        {"TN*2+1", ExprType::Numeric, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expr);
        Expr e = compileExpr(c.expr, rec, nullptr, CompileOptions{true});
        EXPECT_EQ(e.type(), c.type);
        EXPECT_EQ(e.resultLength(), c.length);
        std::string out;
        // Compiling such a key succeeds, and its type and length can be queried; only building it
        // as text throws.
        EXPECT_THROW(e.evalKey(rec, out), Error); // not a character key
    }
}

// Whatever is wrong with a key, be it syntax, types, a missing field or a broken key rule,
// compiling must fail with one code and one message that quotes the text.
TEST(ExprKeys, InvalidKeysReportTheIndexExpressionMessage)
{
    TestRecord rec({{"TN", 'N', 6}, {"FIO", 'C', 50}, {"DAT", 'D', 8}});
    // The length cases miss the limits at both ends: five times FIO is 5*50 = 250, over 240, and
    // the trimmed blank field has length 0, under 1.
    for (const char *text : {
             "str(TN,6)+NOSUCH",    // a field the table lacks
             "dtos(date())",        // depends on the day, not the record
             "FIO+time()",          //
             "FIO+FIO+FIO+FIO+FIO", // 250 bytes: longer than a key may be
             "alltrim(FIO)",        // empty on a blank record
             "upper(FIO",           // syntax
             "FIO+1",               // types
             "",                    //
         }) {
        SCOPED_TRACE(text);
        try {
            compileExpr(text, rec, nullptr, CompileOptions{true});
            ADD_FAILURE() << "compiled";
        } catch (const Error &e) {
            EXPECT_EQ(e.code, ErrorCode::BadExpression);
            EXPECT_EQ(std::string(e.what()),
                      std::string("Invalid index expression [") + text + "]");
        }
    }
    // The same texts outside a key: DATE() is fine, the others keep their own errors.
    EXPECT_EQ(compileExpr("dtos(date())", rec).type(), ExprType::Char);
    // The zero length that rules this text out as a key is merely reported when it is an ordinary
    // expression.
    EXPECT_EQ(compileExpr("alltrim(FIO)", rec).resultLength(), 0);
}

// Measures the global allocation counter around 1000 repeated calls. Anything in the measured
// loops that allocates, test macros included, would break the zero, so traces and compiling stay
// before the first reading.
TEST(ExprKeys, BuildingKeysAndTestingFiltersAllocatesNothing)
{
    TestRecord rec({{"TN", 'N', 6},
                    {"VOP", 'N', 3},
                    {"NP", 'N', 5},
                    {"NUMDOC", 'C', 10},
                    {"FIO", 'C', 50},
                    {"DATP", 'D', 8},
                    {"NUMP", 'C', 10},
                    {"IS_FOLDER", 'N', 1},
                    {"PARENT", 'N', 10},
                    {"SM", 'N', 15, 2},
                    {"ID_SYSTEM", 'C', 10}});
    // The values make all three filters below true: VOP 301 is over 300, SM 1500 is over 1000, and
    // " зарп " matches once trimmed and put in upper case.
    rec.set("TN", "123456").set("VOP", "301").set("NP", "1").set("NUMDOC", "77");
    rec.set("FIO", "Ёлкин").set("DATP", "20240101").set("NUMP", " 3-О").set("IS_FOLDER", "1");
    rec.set("PARENT", "4").set("SM", "1500.00").set("ID_SYSTEM", " зарп ");
    {
        // The counter sees allocations at all.
        long before = g_allocations.load();
        // A text of 100 characters needs a heap buffer besides the string object itself. Without
        // this probe, a counter that is not linked in would let every zero below pass.
        auto probe = std::make_unique<std::string>(100, 'x');
        EXPECT_GT(g_allocations.load() - before, 0);
    }
    for (const char *text : {"str(TN,6)+str(VOP,3)+str(NP,5)+NUMDOC", "upper(FIO)",
                             "str(TN,6)+dtos(DATP)", "dtos(DATP)+PadL(alltrim(NUMP),10,\"0\")",
                             "str(PARENT,10)+str(2-IS_FOLDER,1)+upper(left(FIO,10))"}) {
        SCOPED_TRACE(text);
        Expr e = compileExpr(text, rec, nullptr, CompileOptions{true});
        std::string key;
        e.evalKey(rec, key); // the buffer grows once
        // Read after the first call, so the growth of the buffer is not counted; later calls reuse
        // its capacity because the key length is fixed.
        long before = g_allocations.load();
        for (int i = 0; i < 1000; ++i)
            e.evalKey(rec, key);
        EXPECT_EQ(g_allocations.load() - before, 0);
    }
    for (const char *text : {"VOP>300 .and. SM>1000", "alltrim(upper(ID_SYSTEM))==\"ЗАРП\"",
                             "\"ЁЛ\" $ upper(FIO) and TN=123456"}) {
        SCOPED_TRACE(text);
        Expr e = compileExpr(text, rec);
        // A true result means that both sides of the AND were evaluated, so neither can hide an
        // allocation by being skipped. This first call also precedes the reading of the counter.
        ASSERT_TRUE(e.evalBool(rec));
        long before = g_allocations.load();
        for (int i = 0; i < 1000; ++i)
            e.evalBool(rec);
        EXPECT_EQ(g_allocations.load() - before, 0);
    }
}

} // namespace
