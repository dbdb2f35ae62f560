// HR order numbering and the staff-schedule checks.
#include "data/order_services.h"

#include "data/field_check.h"
#include "data/table_fields.h"

#include "common/numbers.h"

#include <algorithm>

namespace data {

using namespace detail;

namespace {

// KD5's form of a number: trimmed and left-padded with '0' to ten characters.
QString paddedNumber(const QString &number)
{
    return common::PadLeft(number.trimmed(), 10, QLatin1Char('0'));
}

bool seekUnit(TDMform &dm, int department, int position)
{
    if (!openBase(dm, dm.TableManTable, "MANTABLE", "MT1"))
        return false;
    return seekKey(*dm.TableManTable.get(), str(department, 5) + str(position, 5));
}

// ZSETUP.IGNOREST: the schedule is not checked.
bool scheduleCheckOff(TDMform &dm)
{
    if (!dm.TableSet.isOpen() || dm.TableSet->eof())
        return false;
    const xbase::Table &set = *dm.TableSet.get();
    return CheckField(&set, QStringLiteral("IGNOREST"), QStringLiteral("L"), 0, 0) == 0 &&
           logicalOf(set, "IGNOREST");
}

} // namespace

QString OrderLetter(const QString &kind)
{
    const QString k = kind.trimmed();
    if (k == QStringLiteral("ОТПУСК"))
        return QStringLiteral("О");
    if (k == QStringLiteral("ШТАТ"))
        return QStringLiteral("Ш");
    return QStringLiteral("К");
}

QString DefNewNumKadr(TDMform &dm, const QString &kind, const QDate &date)
{
    const QString letter = OrderLetter(kind);
    ScratchTable kadrs(dm, "KADRS", "KD5");
    if (!kadrs.isOpen())
        return {};
    qint64 highest = 0;
    try {
        // Only the order's own year: a back-dated order is numbered among the orders of its year,
        // not after the newest year's.
        const std::string year = QString::number(date.year()).rightJustified(4, '0').toStdString();
        kadrs->setScope(year, year);
        for (kadrs->goTop(); !kadrs->eof(); kadrs->skip()) {
            const QString number = trimmedTextOf(*kadrs, "NUMP");
            if (number.toUpper().endsWith(letter))
                highest = std::max(highest, common::LeadingInt(number));
        }
    } catch (const std::exception &e) {
        reportError(dm, e);
        return {};
    }
    return QString::number(highest + 1) + QLatin1Char('-') + letter;
}

int FindKK(TDMform &dm, const QString &number, const QString &dateText)
{
    dm.SoftSeek(false);
    ScratchTable kadrs(dm, "KADRS", "KD5");
    if (!kadrs.isOpen())
        return 0;
    try {
        const QString key = dateText.mid(6, 4) + paddedNumber(number);
        return seekKey(*kadrs, key) ? int(kadrs->recno()) : 0;
    } catch (const std::exception &e) {
        reportError(dm, e);
        return 0;
    }
}

int CheckManTable(TDMform &dm, int department, int position)
{
    try {
        if (scheduleCheckOff(dm))
            return 0;
        if (!seekUnit(dm, department, position))
            return 1;
        return numberOf(*dm.TableManTable.get(), "FREES") > 0 ? 0 : 2;
    } catch (const std::exception &e) {
        reportError(dm, e);
        return 1;
    }
}

bool FreeManTable(TDMform &dm, int department, int position, double delta)
{
    try {
        if (!seekUnit(dm, department, position))
            return true;
        xbase::Table &t = *dm.TableManTable.get();
        t.edit();
        const int frees = fieldOf(t, "FREES");
        t.setNumber(frees, std::max(t.number(frees) + delta, 0.0));
        t.post();
        return true;
    } catch (const std::exception &e) {
        return reportError(dm, e);
    }
}

int FindManTable(TDMform &dm, int department, int position)
{
    dm.SoftSeek(false);
    try {
        return seekUnit(dm, department, position) ? int(dm.TableManTable->recno()) : 0;
    } catch (const std::exception &e) {
        reportError(dm, e);
        return 0;
    }
}

} // namespace data
