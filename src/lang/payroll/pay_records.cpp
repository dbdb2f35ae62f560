// Writing pay rows ("ФОРМИРОВАТЬ") and the properties of payment types ("НАЧИСЛЕНИЕ", "FLAG").
#include "lang/payroll/pay_functions.h"

#include "lang/function_bodies.h"
#include "lang/payroll/pay_tables.h"
#include "lang/text_format.h"

#include "common/numbers.h"
#include "xbase/codepage.h"

#include <QDateTime>

#include <algorithm>

namespace lang {

namespace {

constexpr int kMainCalcNp = 99999;

// The width of NUMDOC in the pay tables: a number is padded to it so that "1" never matches the
// row of "12".

std::string rowKey(const std::string &employee, int vop, int np, const QString &numdoc, int width)
{
    std::string key = employee + pay::strN(vop, 3) + pay::strN(np, 5);
    if (numdoc.isEmpty()) // most rows: no document, blanks only
        return key.append(size_t(std::max(width, 0)), ' ');
    return key + numdoc.left(width).leftJustified(width).toStdString();
}

QString trimmedField(const xbase::Table &t, const char *name)
{
    const int i = t.fieldIndex(name);
    return i < 0 ? QString() : QString::fromStdString(t.text(i)).trimmed();
}

// A field's bytes without the blanks around them (what QString::trimmed() takes off the text).
std::string_view trimmedBytes(std::string_view bytes, xbase::CodePage cp)
{
    // The blank byte is the blank in both code pages: the padding of every field needs no
    // look-up.
    auto blank = [cp](char c) {
        return c == ' ' || QChar(char16_t(xbase::toUnicode((unsigned char)c, cp))).isSpace();
    };
    while (!bytes.empty() && blank(bytes.front()))
        bytes.remove_prefix(1);
    while (!bytes.empty() && blank(bytes.back()))
        bytes.remove_suffix(1);
    return bytes;
}

// The cost code of a row written without one (UTF-8): the payment type's, else the employee's.
// Every row of a calculation asks: trimmed as bytes, without a detour through QString.
std::string defaultCostCode(data::TDMform &dm, int vop)
{
    const pay::PaymentTypeRow &type = pay::paymentType(dm, vop);
    std::string zt =
        xbase::toUtf8(trimmedBytes(type.rawField("ZT"), type.codePage()), type.codePage());
    if (!zt.empty() || !dm.TableSR.isOpen())
        return zt;
    const xbase::Table &sr = *dm.TableSR.get();
    const int i = sr.fieldIndex("ZT");
    if (i >= 0 && sr.fields()[size_t(i)].type == 'C')
        return xbase::toUtf8(trimmedBytes(sr.rawField(i), sr.codePage()), sr.codePage());
    return trimmedField(sr, "ZT").toStdString();
}

QString employeeName(const xbase::Table &sr)
{
    return trimmedField(sr, "FAM") + QLatin1Char(' ') + trimmedField(sr, "IMIA") +
           QLatin1Char(' ') + trimmedField(sr, "OTCH");
}

// FIO of a pay row: the employee's names joined by blanks. Straight from the bytes when both
// tables share a code page, as they do in a base.
void setEmployeeName(xbase::Table &t, int field, const xbase::Table &sr)
{
    const int names[] = {sr.fieldIndex("FAM"), sr.fieldIndex("IMIA"), sr.fieldIndex("OTCH")};
    if (sr.codePage() != t.codePage()) {
        t.setText(field, employeeName(sr).toStdString());
        return;
    }
    std::string name;
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            name += ' ';
        if (names[i] >= 0)
            name += trimmedBytes(sr.rawField(names[i]), sr.codePage());
    }
    t.setRaw(field, name);
}

// The DATTIME text of the run's stamp, made once per stamp.
const std::string &stampText(const QDateTime &stamp)
{
    static QDateTime made;
    static std::string text;
    if (text.empty() || made != stamp) {
        text = stamp.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")).toStdString();
        made = stamp;
    }
    return text;
}

// The fields a pay row is filled in, looked up once per table.
struct RowFields
{
    const xbase::Table *table = nullptr;
    const void *layout = nullptr;
    int tn, nc, fio, vop, den, chas, zt, sm, np, numdoc, dattime, author;
};

const RowFields &rowFields(const xbase::Table &t)
{
    static RowFields f;
    if (f.table == &t && f.layout == t.fields().data())
        return f;
    auto at = [&](const char *name) { return pay::fieldOf(t, name); };
    f = {&t,        t.fields().data(), at("TN"),      at("NC"),    at("FIO"),
         at("VOP"), at("DEN"),         at("CHAS"),    at("ZT"),    at("SM"),
         at("NP"),  at("NUMDOC"),      at("DATTIME"), at("AUTHOR")};
    return f;
}

// The width of NUMDOC in the pay tables: a number is padded to it so that "1" never matches the
// row of "12".
int numdocWidth(const RowFields &f, const xbase::Table &t)
{
    return t.fields()[size_t(f.numdoc)].length;
}

// The row the write reuses, or 0. The main calculation deleted its rows before it started, so
// it reuses only a deleted row (a live one is a second write of the same key in this run);
// other runs take the first row of the key, live or deleted.
uint32_t reusableRow(data::TDMform &dm, xbase::Table &t, const std::string &key, int np)
{
    pay::DeletedShown shown(dm);
    pay::ScopeGuard scope(t, key, key);
    for (t.goTop(); !t.eof(); t.skip()) {
        if (np != kMainCalcNp || t.isDeleted())
            return t.recno();
    }
    return 0;
}

// The author's name for the engine, converted once per name.
const std::string &authorText(const QString &author)
{
    static QString made;
    static std::string text;
    if (made != author || (text.empty() && !author.isEmpty())) {
        text = author.toStdString();
        made = author;
    }
    return text;
}

void fillRow(data::TDMform &dm, xbase::Table &t, const PayRowRequest &row, const std::string &zt)
{
    const xbase::Table *sr = dm.TableSR.isOpen() ? dm.TableSR.get() : nullptr;
    const RowFields &f = rowFields(t);
    if (sr) {
        const int nc = sr->fieldIndex("NC");
        t.setNumber(f.tn, sr->number(pay::fieldOf(*sr, "TN")));
        t.setNumber(f.nc, nc >= 0 ? sr->number(nc) : 0);
        setEmployeeName(t, f.fio, *sr);
    } else {
        t.setNumber(f.tn, 0);
        t.setNumber(f.nc, 0);
        t.setText(f.fio, "");
    }
    t.setNumber(f.vop, row.vop);
    t.setNumber(f.den, row.den);
    t.setNumber(f.chas, row.chas);
    t.setText(f.zt, zt);
    t.setNumber(f.sm, row.sm);
    t.setNumber(f.np, dm.CalcNp);
    t.setText(f.numdoc, row.numdoc.isEmpty() ? std::string() : row.numdoc.toStdString());
    t.setText(f.dattime, stampText(dm.CalcStamp));
    t.setText(f.author, authorText(dm.AuthorName));
}

} // namespace

void WritePayRecord(data::TDMform &dm, const PayRowRequest &request)
{
    // A row without an employee would belong to personnel number 0: refuse it.
    if (!dm.TableSR.isOpen() || dm.TableSR->eof())
        throw ERunError(QStringLiteral("Не выбран сотрудник: строка начислений не записана"));
    PayRowRequest row = request;
    row.sm = common::RoundValue(2, row.sm);
    const std::string zt =
        row.zt.trimmed().isEmpty() ? defaultCostCode(dm, row.vop) : row.zt.toStdString();

    data::TableObject &target = dm.PayRowsToWork ? dm.TableWork : dm.TableZar;
    xbase::Table *tp = nullptr;
    if (dm.PayRowsToWork) {
        if (!dm.TableWork.isOpen())
            throw ERunError(QStringLiteral("Таблица нового месяца не открыта"));
        tp = dm.TableWork.get();
        if (!tp->setOrder("ZAR_1"))
            throw ERunError(QStringLiteral("В индексе таблицы нового месяца нет тега ZAR_1"));
    } else {
        tp = &pay::openTable(dm, target, "ZARVX", "ZAR_1");
    }
    xbase::Table &t = *tp;
    const int np = dm.CalcNp;
    const std::string key =
        rowKey(pay::employeeKey(dm), row.vop, np, row.numdoc, numdocWidth(rowFields(t), t));

    const uint32_t reuse = reusableRow(dm, t, key, np);
    try {
        if (reuse) {
            t.goTo(reuse);
            t.edit();
            if (t.isDeleted())
                t.recall();
            if (row.sm == 0) {
                t.remove();
                t.post();
                if (np != kMainCalcNp)
                    pay::markCalculated(dm, false);
                return;
            }
            ++dm.FixedDocCount;
        } else {
            if (row.sm == 0)
                return;
            t.append();
            ++dm.NewDocCount;
        }
        fillRow(dm, t, row, zt);
        t.post();
    } catch (...) {
        if (t.state() != xbase::Table::State::Browse)
            t.cancel();
        throw;
    }
    dm.DocSumTotal += row.sm;
    if (np != kMainCalcNp)
        pay::markCalculated(dm, false);
}

namespace {

Value writePayRecordBody(CallContext &c)
{
    PayRowRequest row;
    row.sm = c.arg(0).toNumber();
    row.vop = c.arg(1).toInteger();
    row.chas = c.argc >= 3 ? c.arg(2).toNumber() : 0;
    row.den = c.argc >= 4 ? c.arg(3).toInteger() : 0;
    row.zt = c.argc >= 5 ? fromCp1251(c.arg(4).toText()) : QString();
    row.numdoc = c.argc >= 6 ? fromCp1251(c.arg(5).toText()) : QString();
    WritePayRecord(pay::dataModule(), row);
    return Value::logical(true);
}

Value accrualBody(CallContext &c)
{
    return Value::logical(pay::isAccrual(pay::dataModule(), c.arg(0).toInteger()));
}

Value flagBody(CallContext &c)
{
    if (c.argc < 2)
        return Value::logical(false);
    const std::string field = fromCp1251(c.arg(1).toText()).trimmed().toUpper().toStdString();
    return Value::logical(pay::vopProperty(pay::dataModule(), c.arg(0).toInteger(), field.c_str()));
}

} // namespace

void registerPayRecordFunctions(BodyTable &t)
{
    t.payroll("ФОРМИРОВАТЬ", writePayRecordBody);
    t.payroll("НАЧИСЛЕНИЕ", accrualBody);
    t.payroll("FLAG", flagBody);
}

} // namespace lang
