// The bases of the work-calendar tests: the repository's empty base (calendar 1 with the public
// holidays of 2025-2027) with calendar 5 of its own (day length 8, Saturday 13 June 2026 worked
// for 6 hours, Wednesday 17 June off) and employee 7, and the demonstration base. A data module
// over a fresh copy with the language's work areas, the pay month June 2026, and the calendar logic
// on it.
#pragma once

#include "../../data/base_files_fixture.h"
#include "../../lang/generated_base.h"
#include "../../lang/lang_test_util.h"

#include "common/dates.h"
#include "payroll/calendars/work_calendar.h"
#include "xbase/table.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace calendartest {

namespace fs = std::filesystem;

inline const fs::path &calendarBase()
{
    static const testbase::GeneratedBase base("calendar_base_", [](const fs::path &out) {
        mkbase::BaseSource source = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
        langbase::addRows(source, "DBF", "KALEN",
                          {{{"NKAL", "5"}, {"MES", "--------"}, {"CHAS", "8"}},
                           {{"NKAL", "5"}, {"MES", "20260613"}, {"CHAS", "6"}},
                           {{"NKAL", "5"}, {"MES", "20260617"}, {"CHAS", "0"}}});
        langbase::addRows(source, "DBF", "SPRRAB",
                          {{{"TN", "7"}, {"FAM", "Орлова"}, {"IMIA", "Вера"}}});
        langbase::writeIndexedBase(source, out);
    });
    return base.path();
}

inline const fs::path &demoBase()
{
    static const testbase::GeneratedBase base("calendar_demo_", basefiles::writeDemoBase);
    return base.path();
}

class CalendarBaseTest : public ::testing::Test, protected langbase::BaseCopy
{
protected:
    explicit CalendarBaseTest(const fs::path &pristine = calendarBase(),
                              const QString &payMonth = QStringLiteral("202606"))
        : BaseCopy(pristine, "calendar_"), payMonth_(payMonth)
    {
    }

    void SetUp() override
    {
        const QString month = payMonth_;
        common::SetPayMonthProvider([month] { return month; });
        open();
        if (HasFatalFailure())
            return;
        calendar = std::make_unique<payroll::WorkCalendar>(*dm, messenger);
        ASSERT_TRUE(calendar->Open());
        calendar->ShowPayMonth();
    }
    void TearDown() override
    {
        calendar.reset();
        close();
        common::SetPayMonthProvider({});
        lang::ForgetCalendarMonths();
    }

    // Every row of KALEN: key (str(NKAL,3) + MES) to CHAS.
    std::map<std::string, double> kalenRows()
    {
        std::map<std::string, double> rows;
        xbase::Table &t = *dm->TableDiary.get();
        for (t.goTop(); !t.eof(); t.skip())
            rows[QStringLiteral("%1").arg(t.number(t.fieldIndex("NKAL")), 3).toStdString() +
                 t.text(t.fieldIndex("MES"))] = t.number(t.fieldIndex("CHAS"));
        return rows;
    }

    // A number a program of the language computes.
    double language(const QString &source)
    {
        lang::TVars vars;
        const langtest::Outcome o = langtest::compileAndRun(source, vars, areas.get());
        EXPECT_TRUE(o.ran) << source.toStdString() << ": " << o.error.toStdString();
        return o.value.toNumber();
    }

    std::unique_ptr<payroll::WorkCalendar> calendar;

private:
    QString payMonth_;
};

} // namespace calendartest
