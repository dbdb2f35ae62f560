// Counting and walking an employee's rows (COUNTREC, ПЕРЕЙТИ), the calculation period set by a
// program (УСТДАТ), dates and amounts as text (VARDATE, ЦИФПРОП).
#include "lang/payroll/pay_functions.h"

#include "lang/function_bodies.h"
#include "lang/payroll/pay_run_state.h"
#include "lang/payroll/pay_tables.h"
#include "lang/text_format.h"

#include "common/dates.h"
#include "common/numbers.h"

#include <cmath>

namespace lang {

namespace {

// The table COUNTREC and ПЕРЕЙТИ walk: ZARVX, ZARARC or journal n ("JUR<n>"); nullptr for any
// other name (compared exactly) or a journal the base lacks.
xbase::Table *rowsTable(data::TDMform &dm, const std::string &name)
{
    if (name == "ZARVX")
        return &pay::openTable(dm, dm.TableZar, "ZARVX", "ZAR_1");
    if (name == "ZARARC")
        return &pay::openTable(dm, dm.TableZarArc, "ZARARC", "NK_1");
    if (name.rfind("JUR", 0) != 0)
        return nullptr;
    const qint64 n = common::TextToInt(QString::fromStdString(name.substr(3, 5)));
    data::TableObject *journal = n > 0 && n < 100000 ? dm.JournalTable(int(n)) : nullptr;
    if (!journal)
        return nullptr;
    return &base::openDbf(dm, *journal, QStringLiteral("JUR%1").arg(n), "JUR1");
}

std::string utf8(const std::string &cp1251)
{
    return fromCp1251(cp1251).toStdString();
}

Value countRecBody(CallContext &c)
{
    if (c.argc == 0 || c.argc > 3)
        return Value::integer(0);
    PayRunState &state = payRunState();
    state.CountRecFrom = c.argc >= 2 ? c.arg(1).toText() : std::string();
    state.CountRecTo = c.argc >= 3 ? c.arg(2).toText() : state.CountRecFrom;
    state.CountRecList.clear();

    data::TDMform &dm = pay::dataModule();
    xbase::Table *t = rowsTable(dm, c.arg(0).toText());
    if (!t)
        return Value::integer(0);
    const std::string employee = pay::employeeKey(dm);
    pay::ScopeGuard scope(*t, employee + utf8(state.CountRecFrom),
                          employee + utf8(state.CountRecTo));
    int32_t count = 0;
    for (t->goTop(); !t->eof(); t->skip()) {
        ++count;
        state.CountRecList += std::to_string(t->recno()) + ",";
    }
    return Value::integer(count);
}

Value goRecBody(CallContext &c)
{
    data::TDMform &dm = pay::dataModule();
    xbase::Table *t = rowsTable(dm, c.arg(0).toText());
    if (!t)
        return Value::logical(false);
    const int32_t n = c.arg(1).toInteger();
    const PayRunState &state = payRunState();
    const std::string employee = pay::employeeKey(dm);
    uint32_t target = 0;
    {
        pay::ScopeGuard scope(*t, employee + utf8(state.CountRecFrom),
                              employee + utf8(state.CountRecTo));
        if (n < 1)
            return Value::logical(false);
        t->goTop();
        for (int32_t i = 1; i < n && !t->eof(); ++i)
            t->skip();
        if (t->eof())
            return Value::logical(false);
        target = t->recno();
    }
    t->goTo(target);
    return Value::logical(true);
}

// A date argument: a date value, or a text such as "01.03.2024".
QDate dateArg(const CallContext &c, int i)
{
    const Value &v = c.arg(i);
    if (v.isText())
        return common::TextToDate(fromCp1251(v.rawText()));
    return common::DateFromDayNumber(qint64(std::floor(v.toDate())));
}

Value setDateBody(CallContext &c)
{
    data::TDMform &dm = pay::dataModule();
    dm.PeriodFromDate = dateArg(c, 0);
    dm.PeriodToDate = c.argc >= 2 ? dateArg(c, 1) : dm.PeriodFromDate;
    dm.PeriodFrom = common::DateToKey(true, dm.PeriodFromDate);
    // A period of one date (the usual call) shares the text.
    dm.PeriodTo = dm.PeriodToDate == dm.PeriodFromDate ? dm.PeriodFrom
                                                       : common::DateToKey(true, dm.PeriodToDate);
    return Value::logical(true);
}

Value varDateBody(CallContext &c)
{
    return Value::fromQString(common::DateToText(c.arg(1).toInteger(), dateArg(c, 0)));
}

Value numberInWordsBody(CallContext &c)
{
    return Value::fromQString(common::AmountToText(10, 0, 4, c.arg(0).toNumber(), true));
}

} // namespace

void registerPayNavigationFunctions(BodyTable &t)
{
    t.payroll("COUNTREC", countRecBody);
    t.payroll("ПЕРЕЙТИ", goRecBody);
    t.payroll("УСТДАТ", setDateBody);
    t.payroll("VARDATE", varDateBody);
    t.payroll("ЦИФПРОП", numberInWordsBody);
}

} // namespace lang
