// Texts of the standard functions, run as programs of the language.
#include "stdlib_test_util.h"

#include <gtest/gtest.h>

using namespace stdlibtest;

TEST(StdTexts, SearchPositions)
{
    expectCases({
        {"AT('a', 'banana')", "6"}, // without n: the last match
        {"AT('a', 'banana', 1)", "2"},
        {"AT('a', 'banana', 2)", "4"},
        {"AT('a', 'banana', 5)", "6"}, // fewer matches: the last
        {"AT('aa', 'aaaa', 2)", "2"},  // matches may overlap
        {"AT('x', 'banana')", "0"},
        {"AT('bananas', 'banana')", "0"},
        {"AT('', 'banana')", "0"},
        {"ATC('A', 'banana', 1)", "2"},
        {"ATC('я', 'ЯБЛОКО')", "1"},
        {"RAT('a', 'banana')", "6"},
        {"RAT('a', 'banana', 2)", "4"},
        {"RAT('a', 'banana', 9)", "2"}, // fewer matches: the leftmost
        {"RAT('x', 'banana')", "0"},
        {"OCCURS('aa', 'aaaa')", "2"}, // no overlap
        {"OCCURS('a', 'banana')", "3"},
        {"OCCURS('', 'abc')", "0"},
        {"OCCURS('a', '')", "0"},
    });
}

TEST(StdTexts, Replacing)
{
    expectCases({
        {"STRTRAN('aXbXc', 'X', '-')", "a-b-c"},
        {"STRTRAN('a', 'a', 'aa', 3)", "aaaa"}, // the replacement is found again
        {"STRTRAN('aXbXcX', 'X', '-', 2)", "a-b-cX"},
        {"STRTRAN('aXbXc', 'X')", "a0b0c"}, // a left-out replacement reads as "0"
        {"STRTRAN('abc', '', 'x')", "abc"},
        {"LEN(STRTRAN('a', 'a', 'aa'))", "101"}, // at most 100 steps
        {"STUFF('abcdef', 3, 2, 'XY')", "abXYef"},
        {"STUFF('abc', 0, 1, 'X')", "Xbc"},
        {"STUFF('abc', 9, 1, 'X')", "abcX"},
        {"CHRTRAN('abcabc', 'ac', 'x')", "xbxb"}, // no counterpart: dropped
        {"CHRTRAN('абв', 'б', 'Б')", "аБв"},
    });
}

TEST(StdTexts, PaddingSlicesAndRepeats)
{
    expectCases({
        {"PADC('ab', 7, '*')", "**ab***"},
        {"PADL('abcdef', 3)", "abc"},
        {"PADL('ab', 5)", "   ab"},
        {"PADR('ab', 5, '-')", "ab---"},
        {"PADL('ab', 4, 'xy')", "xyxyab"}, // a longer fill is repeated whole
        {"PADR('abc', 0)", "abc"},
        {"PADC('abc', -1)", ""},
        {"LEFT('abc', 5)", "abc"},
        {"LEFT('abc', -1)", ""},
        {"RIGHT('abc', 0)", ""},
        {"RIGHT('abc', 2)", "bc"},
        {"RIGHT('abc', 9)", "abc"},
        {"REPLICATE('ab', 3)", "ababab"},
        {"REPLICATE('ab', -3)", ""},
        {"SPACE(3) + '|'", "   |"},
        {"REPLICATE('x', 2000000000)", "ERR: Слишком длинная строка: 2000000000 символов"},
    });
}

TEST(StdTexts, TrimCaseAndLetterClasses)
{
    expectCases({
        {"'[' + ALLTRIM(CHR(9) + ' a b ' + CHR(13)) + ']'", "[a b]"},
        {"'[' + LTRIM('  a ') + ']'", "[a ]"},
        {"'[' + RTRIM('  a ') + ']'", "[  a]"},
        {"'[' + TRIM(' a ') + ']'", "[ a]"},
        {"UPPER('абвёz')", "АБВЁZ"},
        {"LOWER('АБВЁZ')", "абвёz"},
        {"PROPER('иван ПЕТРОВ-сидоров')", "Иван Петров-сидоров"},
        {"ISDIGIT('5a')", ".T."},
        {"ISDIGIT('a5')", ".F."},
        {"ISALPHA('я')", ".T."},
        {"ISALPHA('Ё')", ".F."}, // Ё and ё are no letters
        {"ISUPPER('Я')", ".T."},
        {"ISUPPER('я')", ".F."},
        {"ISLOWER('я')", ".T."},
        {"ISLOWER('ё')", ".F."},
        {"ISUPPER('')", ".F."},
    });
}

TEST(StdTexts, WordsAndTokens)
{
    expectCases({
        {"WORD('a,b,,c', 2)", "b"},
        {"WORD('a,b,,c', 3)", ""}, // consecutive separators make an empty word
        {"WORD('a,b,,c', 4)", "c"},
        {"WORD(' x ; y ', 2, ';')", "y"},
        {"WORD('a,b', 1, ';;')", "a,b"}, // a longer separator never matches
        {"WORD('a,b', 0)", ""},
        {"SUBNUM('a, b ,c', 2)", "b"},
        {"SUBNUM('a;b', 2, ';')", "b"},
        {"SUBNUM('a,b', 5)", ""},
        {"NUMSUB('a,b,c,', 'c')", "3"},
        {"NUMSUB('a,b,c', 'c')", "0"}, // the last item counts only with a separator after it
        {"NUMSUB('a;b;', 'b', ';')", "2"},
        {"REPSUB('a,b,c', 'X', 2)", "a,X,c"},
        {"REPSUB('а;б;в', 'Ж', 3, ';')", "а;б;Ж"},
        {"SUBNUM('31,янв,28', 2) + SUBNUM(12, 1)", "янв12"}, // a number is read as its text
        // Bytes the code page leaves undefined pass through unchanged.
        {"ASC(SUBNUM(CHR(152) + ',b', 1))", "152"},
        {"ASC(SUBSTR(REPSUB('a,b', CHR(152), 2, ','), 3))", "152"},
        {"FILLSIMBOL('ab c')", ".a.b. c."},
        {"FILLSIMBOL('abc', '/')", "/a/b/c/"},
        {"FILLSIMBOL('')", ""},
    });
}
