// Dates and the clock of the standard functions, run as programs of the language.
#include "stdlib_test_util.h"

#include <gtest/gtest.h>

#include <regex>

using namespace stdlibtest;

TEST(StdDates, NamesOfDaysAndMonths)
{
    expectCases({
        {"DMY(CTOD('05.01.2005'))", "05 января 2005"},
        {"DMY(CTOD('31.12.2005'))", "31 декабря 2005"},
        {"MDY(CTOD('05.01.2005'))", "Январь 05, 2005"},
        {"CDOW(CTOD('01.01.2005'))", "Субота"}, // a Saturday, spelt as programs expect it
        {"CDOW(CTOD('02.01.2005'))", "Воскресенье"},
        {"DOW(CTOD('03.01.2005'))", "1"},
        {"DOW(CTOD('02.01.2005'))", "7"},
        {"CMONTH(CTOD('15.09.2005'))", "Сентябрь"},
        {"CMONTH(CTOD('15.03.2005'), 1)", "Марта"},
        {"МЕСЯЦРУС(CTOD('15.05.2005'), 0)", "Мая"},
        // Values that are not dates.
        {"DMY(5)", ""},
        {"CDOW('x')", ""},
        {"CMONTH(5)", ""},
        {"DOW(5)", "0"},
    });
}

TEST(StdDates, DateTexts)
{
    expectCases({
        {"DTOC(CTOD('05.01.2005'))", "05.01.2005"},
        {"DTOC(CTOD('05.01.2005'), 0)", "20050105"},
        {"DTOC(CTOD('05.01.2005') + 0.75)", "05.01.2005"},
        {"DTOS(CTOD('05.01.2005'))", "20050105"},
        {"DTOS('05.01.2005')", ""},
        {"DTOC(10 ^ 15)", "ERR: Число 1E15 не является допустимой датой"},
    });
}

TEST(StdDates, MonthArithmetic)
{
    expectCases({
        {"GOMONTH(CTOD('31.01.2005'), 1)", "28.02.2005"},
        {"GOMONTH(CTOD('31.03.2004'), -1)", "29.02.2004"},
        {"GOMONTH(CTOD('15.01.2005'), -13)", "15.12.2003"},
        {"GOMONTH(CTOD('15.01.2005'), 0)", "15.01.2005"},
        {"ISLEAPYEAR(2000)", ".T."},
        {"ISLEAPYEAR(1900)", ".F."},
        {"ISLEAPYEAR(2004)", ".T."},
        {"OLDYEAR(CTOD('01.01.2004'), CTOD('01.01.2005'))", "1.0027397260274"},
        {"OLDYEAR(1, 2)", "0"},
        {"DAYMONTHCOUNT(CTOD('10.02.2004'))", "29"},
        {"DAYMONTHCOUNT(2, 2005)", "28"},
        {"DAYMONTHCOUNT(13, 2005)", "ERR: Неверный номер месяца 13"},
        {"MONTHCOUNT(CTOD('15.01.2005'), CTOD('01.03.2005'))", "3"},
        {"MONTHCOUNT(CTOD('01.03.2005'), CTOD('15.01.2005'))", "3"},
        {"MONTHCOUNT(CTOD('01.03.2005'), CTOD('31.03.2005'))", "1"},
        {"MONTHCOUNT(CTOD('30.11.2004'), CTOD('01.02.2005'))", "4"},
    });
}

TEST(StdDates, LengthOfTime)
{
    expectCases({
        {"LENGTHOFTIME(CTOD('01.04.2005'), CTOD('30.06.2005'))", "II квартал 2005 года"},
        {"LENGTHOFTIME(CTOD('01.01.2005'), CTOD('31.03.2005'))", "I квартал 2005 года"},
        {"LENGTHOFTIME(CTOD('01.01.2005'), CTOD('30.06.2005'))", "I полугодие 2005 года"},
        {"LENGTHOFTIME(CTOD('01.01.2005'), CTOD('30.09.2005'))", "9 месяцев 2005 года"},
        {"LENGTHOFTIME(CTOD('01.01.2005'), CTOD('31.12.2005'))", "2005 год"},
        {"LENGTHOFTIME(CTOD('01.07.2005'), CTOD('30.09.2005'))", "III квартал 2005 года"},
        {"LENGTHOFTIME(CTOD('01.10.2005'), CTOD('31.12.2005'))", "IV квартал 2005 года"},
        {"LENGTHOFTIME(CTOD('15.05.2005'))", "Май 2005 года"},
        {"LENGTHOFTIME(CTOD('01.05.2005'), CTOD('31.05.2005'))", "Май 2005 года"},
        {"LENGTHOFTIME(CTOD('01.02.2005'), CTOD('01.05.2005'))",
         "Февраль 2005 года - Май 2005 года"},
        {"LENGTHOFTIME(CTOD('01.10.2004'), CTOD('31.12.2005'))",
         "Октябрь 2004 года - Декабрь 2005 года"},
    });
}

TEST(StdDates, Clock)
{
    EXPECT_TRUE(std::regex_match(eval("TIME()"), std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]")));
    const double s = call("SECONDS", {}).rawNumber();
    EXPECT_GE(s, 0);
    EXPECT_LT(s, 86400);
}
