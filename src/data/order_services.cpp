// HR order numbering and the staff-schedule checks.
#include "data/order_services.h"

#include "data/field_check.h"
#include "data/table_fields.h"

#include "common/numbers.h"
#include "xbase/table.h"

#include <algorithm>
#include <iterator>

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

QString CompanyOrderMemberKind(int index)
{
    static const char *const kinds[] = {"ПРИЕМ", "ПЕРЕВОД", "ОТПУСК", "УВОЛЬНЕНИЕ", "КОМАНДИРОВКА"};
    return index >= 0 && index < int(std::size(kinds)) ? QString::fromUtf8(kinds[index])
                                                       : QString();
}

bool OrderNumberTaken(TDMform &dm, const QString &number, const QString &dateText,
                      const QString &kind, uint32_t own)
{
    ScratchTable kadrs(dm, "KADRS", "KD5");
    if (!kadrs.isOpen())
        return false;
    try {
        const std::string key = (dateText.mid(6, 4) + paddedNumber(number)).toStdString();
        kadrs->setScope(key, key);
        const QString k = kind.trimmed().toUpper();
        struct Other
        {
            QString id;
            int typepr;
        };
        std::vector<Other> others;
        bool company = false; // a company-wide order of the number groups orders of the kind
        for (kadrs->goTop(); !kadrs->eof(); kadrs->skip()) {
            if (kadrs->recno() == own)
                continue;
            const Other o{trimmedTextOf(*kadrs, "ID").toUpper(), int(intOf(*kadrs, "TYPEPR"))};
            company =
                company || (o.id == kCompanyOrderKind && CompanyOrderMemberKind(o.typepr) == k);
            others.push_back(o);
        }
        for (const Other &o : others)
            if (!company || (o.id != k && o.id != kCompanyOrderKind))
                return true;
        return false;
    } catch (const std::exception &e) {
        reportError(dm, e);
        return false;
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
        ShiftFreeUnits(*dm.TableManTable.get(), delta);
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

void ShiftFreeUnits(xbase::Table &unit, double delta)
{
    unit.edit();
    const int frees = fieldOf(unit, "FREES");
    unit.setNumber(frees, std::max(unit.number(frees) + delta, 0.0));
    unit.post();
}

namespace {

constexpr OrderUnitSlot kHiring[] = {{"NC1", "DOLJ1", -1}};
constexpr OrderUnitSlot kDismissal[] = {{"NC1", "DOLJ1", +1}};
constexpr OrderUnitSlot kTransfer[] = {{"NC1", "DOLJ1", +1}, {"NC2", "DOLJ2", -1}};

// A staff unit an order row gives back to: the unit's record and the change of its FREES.
struct GiveBack
{
    uint32_t unit;
    int delta;
};

// What the order the cursor stands on gives back, each slot's unit sought on MT1; a slot whose
// fields the table lacks or whose unit the schedule does not have gives nothing, as its save
// booked nothing.
void addGiveBacks(const xbase::Table &order, xbase::Table &units, std::vector<GiveBack> &out)
{
    for (const OrderUnitSlot &slot : OrderUnitSlots(trimmedTextOf(order, "ID"))) {
        const int department = order.fieldIndex(slot.department);
        const int position = order.fieldIndex(slot.position);
        if (department < 0 || position < 0)
            continue;
        const QString key =
            str(qint64(order.number(department)), 5) + str(qint64(order.number(position)), 5);
        if (seekKey(units, key, seekExact(true)))
            out.push_back({units.recno(), -slot.delta});
    }
}

} // namespace

std::span<const OrderUnitSlot> OrderUnitSlots(const QString &kind)
{
    const QString k = kind.trimmed().toUpper();
    if (k == QStringLiteral("ПРИЕМ"))
        return kHiring;
    if (k == QStringLiteral("УВОЛЬНЕНИЕ"))
        return kDismissal;
    if (k == QStringLiteral("ПЕРЕВОД"))
        return kTransfer;
    return {};
}

bool ForEachLinkedOrder(TDMform &dm, const QString &number, int year,
                        const std::function<void(const xbase::Table &)> &row)
{
    ScratchTable t(dm, "KADRS", "KD6");
    if (!t.isOpen())
        return false;
    const int width = t->fields()[size_t(fieldOf(*t, "PARENT"))].length;
    const std::string parent = padR(number.trimmed(), width).left(width).toStdString();
    t->setScope(parent, parent);
    for (t->goTop(); !t->eof(); t->skip())
        if (dateOf(*t, "DATP").year() == year)
            row(*t);
    return true;
}

int DeleteOrders(TDMform &dm, const std::vector<uint32_t> &recNos)
{
    ScratchTable orders(dm, "KADRS", "");
    ScratchTable units(dm, "MANTABLE", "MT1");
    if (!orders.isOpen() || !units.isOpen())
        return -1;
    try {
        // The orders are locked before they are read, so what is given back is what they hold.
        bool locked = true;
        for (size_t i = 0; locked && i < recNos.size(); ++i)
            locked = orders->lockRecord(recNos[i]);
        std::vector<GiveBack> giveBacks;
        for (size_t i = 0; locked && i < recNos.size(); ++i) {
            orders->goTo(recNos[i]);
            if (!orders->eof() && !orders->isDeleted())
                addGiveBacks(*orders, *units, giveBacks);
        }
        for (size_t i = 0; locked && i < giveBacks.size(); ++i)
            locked = units->lockRecord(giveBacks[i].unit);
        if (!locked) { // the cursors' close lets the locks taken so far go
            dm.messenger().ErrorBox(nullptr, QStringLiteral("Приказ не удален: его запись или "
                                                            "строка штатного расписания заняты "
                                                            "другим пользователем."));
            return -1;
        }
        for (const GiveBack &g : giveBacks) {
            units->goTo(g.unit);
            ShiftFreeUnits(*units, g.delta);
        }
        int deleted = 0;
        for (const uint32_t recNo : recNos) {
            orders->goTo(recNo);
            if (orders->eof() || orders->isDeleted())
                continue;
            orders->remove();
            ++deleted;
        }
        return deleted;
    } catch (const std::exception &e) {
        reportError(dm, e);
        return -1;
    }
}

} // namespace data
