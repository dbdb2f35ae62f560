// The HR-order functions: an employee's orders in date order (КОЛИЧЕСТВОПРИКАЗОВПОТН,
// ПЕРЕЙТИНАПРИКАЗПОТН), the orders under one company-wide order (КОЛИЧЕСТВОПРИКАЗОВ,
// ПЕРЕЙТИНАПРИКАЗ), an employee's order of a kind (FINDKADRS) and a staff-schedule unit
// (FINDSTATE).
//
// They walk KADRS on a cursor of their own, so a table a program opened in a work table stays
// where it is; the order they stop on is shown to the program through KDR (the module's KADRS
// object), which is put on it.
#include "lang/function_bodies.h"
#include "lang/payroll/hr_tables.h"
#include "lang/text_format.h"

#include "common/dates.h"

#include <cmath>

namespace lang {

namespace {

// The record number of the n-th row (from 1) of the cursor's scope, 0 when it has fewer.
uint32_t nthRow(xbase::Table &t, int32_t n)
{
    if (n < 1)
        return 0;
    t.goTop();
    for (int32_t i = 1; i < n && !t.eof(); ++i)
        t.skip();
    return t.eof() ? 0 : t.recno();
}

int32_t rowsInScope(xbase::Table &t)
{
    int32_t n = 0;
    for (t.goTop(); !t.eof(); t.skip())
        ++n;
    return n;
}

// The parent-order key of a call: the text as the program gave it (KD6 starts with PARENT).
std::string parentKey(const CallContext &c)
{
    return fromCp1251(c.arg(0).toText()).toStdString();
}

Value countEmployeeOrdersBody(CallContext &)
{
    data::TDMform &dm = hr::dataModule();
    hr::KadrsCursor cursor(dm, "KD2");
    const std::string employee = hr::employeeKey(dm);
    hr::ScopeGuard scope(cursor.table(), employee, employee);
    return Value::integer(rowsInScope(cursor.table()));
}

Value gotoEmployeeOrderBody(CallContext &c)
{
    data::TDMform &dm = hr::dataModule();
    uint32_t recno = 0;
    {
        hr::KadrsCursor cursor(dm, "KD2");
        const std::string employee = hr::employeeKey(dm);
        hr::ScopeGuard scope(cursor.table(), employee, employee);
        recno = nthRow(cursor.table(), c.arg(0).toInteger());
    }
    if (recno)
        hr::moveKadrsTo(dm, recno);
    return Value::integer(int32_t(recno));
}

Value countChildOrdersBody(CallContext &c)
{
    const std::string key = parentKey(c);
    if (QString::fromStdString(key).trimmed().isEmpty())
        return Value::integer(0);
    data::TDMform &dm = hr::dataModule();
    hr::KadrsCursor cursor(dm, "KD6");
    hr::ScopeGuard scope(cursor.table(), key, key);
    return Value::integer(rowsInScope(cursor.table()));
}

Value gotoChildOrderBody(CallContext &c)
{
    const std::string key = parentKey(c);
    if (QString::fromStdString(key).trimmed().isEmpty())
        return Value::integer(0);
    data::TDMform &dm = hr::dataModule();
    uint32_t recno = 0;
    {
        hr::KadrsCursor cursor(dm, "KD6");
        hr::ScopeGuard scope(cursor.table(), key, key);
        recno = nthRow(cursor.table(), c.arg(1).toInteger());
    }
    if (recno)
        hr::moveKadrsTo(dm, recno);
    return Value::integer(int32_t(recno));
}

QDate dateArg(const CallContext &c, int i)
{
    const Value &v = c.arg(i);
    if (v.isText())
        return common::TextToDate(fromCp1251(v.rawText()));
    return common::DateFromDayNumber(qint64(std::floor(v.toDate())));
}

QString kindOf(const xbase::Table &t)
{
    return QString::fromStdString(t.text(hr::fieldOf(t, "ID"))).trimmed();
}

// FINDKADRS(kind [, from [, to]]): the employee's first order of the kind, in date order, dated
// within [from, to] when dates are given.
Value findOrderBody(CallContext &c)
{
    data::TDMform &dm = hr::dataModule();
    const QString kind = fromCp1251(c.arg(0).toText()).trimmed().toUpper();
    // A program started from an order's window means that order.
    if (c.argc == 1 && dm.LastListKind == QLatin1String("KADRS") && dm.TableKadrs.isOpen() &&
        !dm.TableKadrs->eof() && kindOf(*dm.TableKadrs.get()) == kind)
        return Value::integer(int32_t(dm.TableKadrs->recno()));

    const bool dated = c.argc >= 2;
    const QDate from = dated ? dateArg(c, 1) : QDate();
    const QDate to = c.argc >= 3 ? dateArg(c, 2) : from;
    uint32_t recno = 0;
    {
        hr::KadrsCursor cursor(dm, "KD2");
        xbase::Table &t = cursor.table();
        const std::string employee = hr::employeeKey(dm);
        hr::ScopeGuard scope(t, employee, employee);
        const int datp = hr::fieldOf(t, "DATP");
        for (t.goTop(); !t.eof() && !recno; t.skip()) {
            if (kindOf(t) != kind)
                continue;
            const int32_t julian = t.date(datp);
            const QDate date = julian > 0 ? QDate::fromJulianDay(julian) : QDate();
            if (!dated || (date.isValid() && date >= from && date <= to))
                recno = t.recno();
        }
    }
    if (recno)
        hr::moveKadrsTo(dm, recno);
    return Value::integer(int32_t(recno));
}

// FINDSTATE(department, position): the staff unit; MANTABLE (alias ST) stays on it.
Value findStaffUnitBody(CallContext &c)
{
    if (c.argc < 2)
        return Value::integer(0);
    data::TDMform &dm = hr::dataModule();
    xbase::Table &t = hr::openDbf(dm, dm.TableManTable, QStringLiteral("MANTABLE"), "MT1");
    const std::string key = hr::strN(c.arg(0).toInteger(), 5) + hr::strN(c.arg(1).toInteger(), 5);
    return Value::integer(hr::seekExact(t, key) ? int32_t(t.recno()) : 0);
}

} // namespace

void registerOrderFunctions(BodyTable &t)
{
    t.payroll("КОЛИЧЕСТВОПРИКАЗОВПОТН", countEmployeeOrdersBody);
    t.payroll("ПЕРЕЙТИНАПРИКАЗПОТН", gotoEmployeeOrderBody);
    t.payroll("КОЛИЧЕСТВОПРИКАЗОВ", countChildOrdersBody);
    t.payroll("ПЕРЕЙТИНАПРИКАЗ", gotoChildOrderBody);
    t.payroll("FINDKADRS", findOrderBody);
    t.payroll("FINDSTATE", findStaffUnitBody);
}

} // namespace lang
