// Calendar functions over KALEN: the weekday rule, day rows, month counts, intervals, the days
// covering a month's last working days, the current calendar, and the hours and days worked.
#include "../small_base_fixture.h"

namespace {

using smallbase::SmallBaseTest;

struct CalendarCase
{
    const char *program;
    double expected;
};

class CalendarFunctions : public SmallBaseTest
{
protected:
    void expectAll(std::initializer_list<CalendarCase> cases)
    {
        for (const CalendarCase &c : cases)
            EXPECT_DOUBLE_EQ(number(QString::fromUtf8(c.program)), c.expected) << c.program;
    }
    double number(const QString &source)
    {
        const langtest::Outcome o = outcome(source);
        EXPECT_TRUE(o.ran) << source.toStdString() << ": " << o.error.toStdString();
        return o.value.toNumber();
    }
};

TEST_F(CalendarFunctions, CalendarWithoutRowsWorksEightHoursOnWeekdays)
{
    // Calendar 2 has no day-length row and no day rows; June 2026 has 22 weekdays.
    expectAll({{"ДЕНЬКАЛ(CTOD('10.06.2026'), 2)", 8}, // Wednesday
               {"ДЕНЬКАЛ(CTOD('14.06.2026'), 2)", 0}, // Sunday
               {"ДЕНЬРАБ(2)", 8},
               {"РАБДНИ(2, CTOD('15.06.2026'))", 22},
               {"РАБЧАСЫ(2, CTOD('15.06.2026'))", 176},
               {"ДЕНЬРАБ(4)", 6},
               {"РАБЧАСЫ(4, CTOD('15.06.2026'))", 132}});
}

TEST_F(CalendarFunctions, PublicHolidaysAndShortDaysOfTheBase)
{
    // May 2026 in calendar 1: 21 weekdays, 1 and 11 May off, 8 May 7 hours.
    expectAll({{"РАБДНИ(1, CTOD('01.05.2026'))", 19},
               {"РАБЧАСЫ(1, CTOD('31.05.2026'))", 151},
               {"ДЕНЬКАЛ(CTOD('08.05.2026'), 1)", 7},
               {"ДЕНЬКАЛ(CTOD('11.05.2026'), 1)", 0}});
}

TEST_F(CalendarFunctions, CalendarOneHasTheDecreedMonthNormsOf2025)
{
    // 23 February moved to 8 May, 8 March to 13 June, Saturday 1 November to 3 November (and
    // worked for 7 hours); 7 March, 30 April and 11 June shortened.
    expectAll({{"РАБДНИ(1, CTOD('01.02.2025'))", 20},
               {"РАБЧАСЫ(1, CTOD('01.02.2025'))", 160},
               {"РАБДНИ(1, CTOD('01.03.2025'))", 21},
               {"РАБЧАСЫ(1, CTOD('01.03.2025'))", 167},
               {"РАБДНИ(1, CTOD('01.05.2025'))", 18},
               {"РАБЧАСЫ(1, CTOD('01.05.2025'))", 144},
               {"РАБДНИ(1, CTOD('01.06.2025'))", 19},
               {"РАБЧАСЫ(1, CTOD('01.06.2025'))", 151},
               {"РАБДНИ(1, CTOD('01.11.2025'))", 19},
               {"РАБЧАСЫ(1, CTOD('01.11.2025'))", 151},
               {"РАБДНИ(1, CTOD('01.12.2025'))", 22},
               {"РАБЧАСЫ(1, CTOD('01.12.2025'))", 176},
               {"ДЕНЬКАЛ(CTOD('24.02.2025'), 1)", 8},
               {"ДЕНЬКАЛ(CTOD('10.03.2025'), 1)", 8},
               {"ДЕНЬКАЛ(CTOD('08.05.2025'), 1)", 0},
               {"ДЕНЬКАЛ(CTOD('13.06.2025'), 1)", 0},
               {"ДЕНЬКАЛ(CTOD('01.11.2025'), 1)", 7},
               {"ДЕНЬКАЛ(CTOD('31.12.2025'), 1)", 0}});
}

TEST_F(CalendarFunctions, CalendarOneYearsHaveTheNormsOfAFortyHourWeek)
{
    // 247 working days and 1972 hours in each of 2025, 2026 and 2027.
    for (int year : {2025, 2026, 2027}) {
        double days = 0, hours = 0;
        for (int month = 1; month <= 12; ++month) {
            const QString date =
                QStringLiteral("CTOD('01.%1.%2')").arg(month, 2, 10, QLatin1Char('0')).arg(year);
            days += number(QStringLiteral("РАБДНИ(1, %1)").arg(date));
            hours += number(QStringLiteral("РАБЧАСЫ(1, %1)").arg(date));
        }
        EXPECT_EQ(days, 247) << year;
        EXPECT_EQ(hours, 1972) << year;
    }
}

TEST_F(CalendarFunctions, DayRowsOverrideTheWeekdayRule)
{
    // Calendar 3 in June 2026: Monday 8th 0 hours, Saturday 13th 6 hours, Tuesday 30th 0.
    expectAll({{"ДЕНЬКАЛ(CTOD('08.06.2026'), 3)", 0},
               {"ДЕНЬКАЛ(CTOD('13.06.2026'), 3)", 6},
               {"ДЕНЬКАЛ(CTOD('20.06.2026'), 3)", 0},
               {"РАБДНИ(3, CTOD('01.06.2026'))", 21},
               {"РАБЧАСЫ(3, CTOD('01.06.2026'))", 166},
               // The modes: working days; also every Saturday; also every Sunday; every day.
               {"ИНФКАЛ(3, CTOD('01.06.2026'), CTOD('30.06.2026'), 0, 0)", 21},
               {"ИНФКАЛ(3, CTOD('01.06.2026'), CTOD('30.06.2026'), 0, 1)", 166},
               {"ИНФКАЛ(3, CTOD('01.06.2026'), CTOD('30.06.2026'), 1, 0)", 24},
               {"ИНФКАЛ(3, CTOD('01.06.2026'), CTOD('30.06.2026'), 2, 0)", 28},
               {"ИНФКАЛ(3, CTOD('01.06.2026'), CTOD('30.06.2026'), 3, 0)", 30}});
}

TEST_F(CalendarFunctions, IntervalsAreClippedToTheirMonthAndEmptyWhenReversed)
{
    expectAll({// February 2026: 20 weekdays, the 23rd off.
               {"ИНФКАЛ(1, CTOD('15.01.2026'), CTOD('20.03.2026'), 0, 0, 2)", 19},
               {"ИНФКАЛ(1, CTOD('15.01.2026'), CTOD('20.03.2026'), 0, 1, 2)", 152},
               // The first month from the 15th, the third up to the 20th (the 9th off).
               {"ИНФКАЛ(1, CTOD('15.01.2026'), CTOD('20.03.2026'), 0, 0, 1)", 12},
               {"ИНФКАЛ(1, CTOD('15.01.2026'), CTOD('20.03.2026'), 0, 0, 0)", 12},
               {"ИНФКАЛ(1, CTOD('15.01.2026'), CTOD('20.03.2026'), 0, 0, 3)", 14},
               // Beyond the interval's last month nothing is left.
               {"ИНФКАЛ(1, CTOD('15.01.2026'), CTOD('20.03.2026'), 0, 0, 4)", 0},
               {"ИНФКАЛ(1, CTOD('20.03.2026'), CTOD('15.01.2026'), 0, 0)", 0}});
}

TEST_F(CalendarFunctions, CalendarDaysCoveringTheLastWorkingDays)
{
    expectAll({// May 2026 ends on Saturday and Sunday: Friday and Thursday are the last two.
               {"ДНИКАЛ(CTOD('05.05.2026'), 2)", 4},
               {"ДНИКАЛ(CTOD('05.05.2026'), 0)", 0},
               // June 2026 in calendar 1 ends on Monday and Tuesday; calendar 3 has the 30th
               // off, so the 29th and the Friday before are the last two.
               {"ДНИКАЛ(CTOD('05.06.2026'), 2)", 2},
               {"ДНИКАЛ(CTOD('05.06.2026'), 2, 3)", 5},
               {"ДНИКАЛ(CTOD('05.06.2026'), 2, 3, 1)", 5},
               // More working days than the month has: the whole month.
               {"ДНИКАЛ(CTOD('05.06.2026'), 40)", 30}});
}

TEST_F(CalendarFunctions, CurrentCalendarPersistsForLaterRuns)
{
    EXPECT_DOUBLE_EQ(number("ДЕНЬКАЛ(CTOD('08.06.2026'))"), 8);
    EXPECT_DOUBLE_EQ(number("КАЛЕНДАРЬ(3)"), 3);
    EXPECT_DOUBLE_EQ(number("КАЛЕНДАРЬ()"), 3);
    EXPECT_DOUBLE_EQ(number("ДЕНЬКАЛ(CTOD('08.06.2026'))"), 0);
    // РАБДНИ without a date counts the month of the period's first day.
    EXPECT_DOUBLE_EQ(number("РАБДНИ()"), 21);
}

TEST_F(CalendarFunctions, LookUpsLeaveTheEngineSwitchesAsTheyWere)
{
    dm->SoftSeek(false);
    dm->ExactSeek(true);
    number("ДЕНЬКАЛ(CTOD('08.06.2026'), 3) + РАБДНИ(3) + ДНИКАЛ(CTOD('05.06.2026'), 2)");
    EXPECT_FALSE(env.settings().softSeek);
    EXPECT_TRUE(env.settings().exact);
    dm->SoftSeek(true);
    dm->ExactSeek(false);
    number("ДЕНЬКАЛ(CTOD('08.06.2026'), 3)");
    EXPECT_TRUE(env.settings().softSeek);
    EXPECT_FALSE(env.settings().exact);
}

TEST_F(CalendarFunctions, ANewRunSeesACalendarSavedMeanwhile)
{
    EXPECT_DOUBLE_EQ(number("ДЕНЬКАЛ(CTOD('10.06.2026'), 2)"), 8);
    {
        xbase::Table &t = *dm->TableDiary.get();
        t.append();
        t.setText(t.fieldIndex("NKAL"), "2");
        t.setText(t.fieldIndex("MES"), "20260610");
        t.setText(t.fieldIndex("CHAS"), "4");
        t.post();
        t.flush();
    }
    EXPECT_DOUBLE_EQ(number("ДЕНЬКАЛ(CTOD('10.06.2026'), 2)"), 4);
    EXPECT_DOUBLE_EQ(number("РАБЧАСЫ(2, CTOD('10.06.2026'))"), 172);
}

TEST_F(CalendarFunctions, HoursAndDaysWorkedOverThePeriod)
{
    auto addRow = [&](const char *table, const char *mes, int vop, const char *chas,
                      const char *den) {
        xbase::OpenOptions o;
        o.path = file(std::string("DBF/") + table).string();
        auto t = env.open(o);
        t->append();
        t->setText(t->fieldIndex("TN"), "7");
        if (*mes)
            t->setText(t->fieldIndex("MES"), mes);
        t->setText(t->fieldIndex("VOP"), std::to_string(vop));
        t->setText(t->fieldIndex("CHAS"), chas);
        t->setText(t->fieldIndex("DEN"), den);
        t->post();
        t->close();
    };
    addRow("ZARVX", "", 10, "160", "20");
    addRow("ZARVX", "", 20, "8", "1");
    addRow("ZARARC", "202605", 10, "150", "19");
    EXPECT_DOUBLE_EQ(number("ИНФОТРЧАСЫ()"), 168);
    EXPECT_DOUBLE_EQ(number("ИНФОТРДНИ(10)"), 20);
    EXPECT_DOUBLE_EQ(number("ИНФОТРДНИ(10, 10)"), 40);
    dm->PeriodFrom = QStringLiteral("202605");
    EXPECT_DOUBLE_EQ(number("ИНФОТРЧАСЫ(10)"), 310);
    dm->PeriodTo = QStringLiteral("202605");
    EXPECT_DOUBLE_EQ(number("ИНФОТРДНИ()"), 19);
}

TEST_F(CalendarFunctions, ListingDateOutsideAListingIsToday)
{
    const langtest::Outcome o = outcome("RASDATE()");
    ASSERT_TRUE(o.ran) << o.error.toStdString();
    EXPECT_EQ(common::DateFromDayNumber(qint64(o.value.toDate())), QDate::currentDate());
    dm->PayRecordTable = &dm->TableZar;
    const langtest::Outcome pay = outcome("RASDATE()");
    EXPECT_EQ(common::DateFromDayNumber(qint64(pay.value.toDate())), QDate(2026, 6, 1));
}

TEST_F(CalendarFunctions, ListingDateOfAnArchivedRowIsTheFirstOfItsMonth)
{
    {
        xbase::OpenOptions o;
        o.path = file("DBF/ZARARC").string();
        auto t = env.open(o);
        t->append();
        t->setText(t->fieldIndex("TN"), "7");
        t->setText(t->fieldIndex("MES"), "202402");
        t->post();
        t->close();
    }
    data::OpenRequest request;
    request.folder = QStringLiteral("DBF\\");
    request.name = QStringLiteral("ZARARC");
    ASSERT_TRUE(dm->OpenApDBF(dm->TableZarArc, request).ok());
    dm->TableZarArc->goBottom();
    dm->PayRecordTable = &dm->TableZarArc;
    const langtest::Outcome o = outcome("RASDATE()");
    ASSERT_TRUE(o.ran) << o.error.toStdString();
    EXPECT_EQ(common::DateFromDayNumber(qint64(o.value.toDate())), QDate(2024, 2, 1));
    // Any other table gives the date value 0.
    dm->PayRecordTable = &dm->TableKadrs;
    EXPECT_EQ(outcome("RASDATE()").value.toDate(), 0);
}

} // namespace
