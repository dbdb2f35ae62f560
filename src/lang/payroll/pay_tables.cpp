// The table routines the payroll functions share.
#include "lang/payroll/pay_tables.h"

#include "lang/payroll/pay_run_state.h"
#include "xbase/change_stamp.h"

#include "common/dates.h"

#include <QDateTime>

#include <cmath>
#include <memory>
#include <unordered_map>

namespace lang {

PayRunState &payRunState()
{
    static PayRunState state;
    return state;
}

namespace pay {

PaymentTypeRow::PaymentTypeRow(xbase::Table &table, int vop) : table_(table), vop_(vop)
{
    xbase::SeekOptions exact;
    exact.soft = false;
    found_ = table_.seek(strN(vop, 3), exact);
    record_ = std::string(table_.record());
    recno_ = found_ ? table_.recno() : 0;
}

PaymentTypeRow::PaymentTypeRow(xbase::Table &table, int vop, std::string_view record,
                               uint32_t recno, bool found)
    : table_(table), vop_(vop), found_(found), record_(record), recno_(found ? recno : 0)
{
}

std::string PaymentTypeRow::memo(int fieldIndex) const
{
    if (!found_)
        return {};
    table_.goTo(recno_);
    return table_.memo(fieldIndex);
}

bool PaymentTypeRow::logical(std::string_view field) const
{
    const int i = table_.fieldIndex(field);
    if (!found_ || i < 0 || table_.fields()[size_t(i)].type != 'L')
        return false;
    const char c = record_[size_t(table_.fields()[size_t(i)].offset)];
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

std::string_view PaymentTypeRow::rawField(std::string_view field) const
{
    const int i = table_.fieldIndex(field);
    if (!found_ || i < 0)
        return {};
    const xbase::FieldInfo &f = table_.fields()[size_t(i)];
    return std::string_view(record_).substr(size_t(f.offset), size_t(f.length));
}

namespace {

struct PaymentTypeCache
{
    const xbase::Table *table = nullptr;
    QDateTime stamp;
    xbase::ChangeStamp file; // of the table when its rows were read
    std::unordered_map<int, std::unique_ptr<PaymentTypeRow>> rows;
    bool complete = false; // every type of the table is in rows; the others do not exist

    uint64_t reads = 0; // how many times the rows were forgotten

    void clear()
    {
        rows.clear();
        complete = false;
        ++reads;
    }
};

PaymentTypeCache &paymentTypeCache()
{
    static PaymentTypeCache cache;
    return cache;
}

// Numbers a three-character key holds. A longer number cannot be a payment type: sought, its
// key would be cut to its first three digits and find another type (1000 would find 100).
bool fitsKey(int vop)
{
    return vop >= -99 && vop <= 999;
}

// A type that does not exist: a blank record, as a failed seek leaves the table on.
std::unique_ptr<PaymentTypeRow> notFound(xbase::Table &t, int vop)
{
    return std::make_unique<PaymentTypeRow>(t, vop, std::string(t.record().size(), ' '), 0, false);
}

// Reads every payment type in one walk of the table under one check of its index: a run asks
// for most of them, and a seek for each costs more than the walk. The first visible row of each
// number in key order is the row a seek of that number finds. The table's current row (the
// payment types list's) is put back.
void readAllPaymentTypes(xbase::Table &t, PaymentTypeCache &cache)
{
    const bool standing = !t.eof();
    const uint32_t current = t.recno();
    const int vopField = fieldOf(t, "VOP");
    {
        xbase::Table::ReadHold hold(t);
        for (t.goTop(); !t.eof(); t.skip()) {
            const int vop = int(std::llround(t.number(vopField)));
            if (!fitsKey(vop))
                continue;
            auto &row = cache.rows[vop];
            if (!row)
                row = std::make_unique<PaymentTypeRow>(t, vop, t.record(), t.recno(), true);
        }
    }
    if (standing)
        t.goTo(current);
    cache.complete = true;
}

} // namespace

bool inCalculationRun(const data::TDMform &dm)
{
    return dm.CalcStamp.isValid() && (dm.CalcNp != 0 || dm.PayRowsToWork);
}

namespace {

// Inside a run, with every type read: a look in the rows needs nothing else.
bool cacheServesRun(const PaymentTypeCache &cache, const data::TDMform &dm)
{
    return cache.complete && cache.table == dm.TableVOP.get() && cache.table &&
           cache.stamp == dm.CalcStamp && inCalculationRun(dm);
}

// Outside a calculation run every call reads the table: the list windows may have changed a
// payment type since the last run. A new run keeps the rows read by the last one while the
// table's change stamp says nobody wrote it since.
xbase::Table &refreshCache(data::TDMform &dm, PaymentTypeCache &cache)
{
    xbase::Table &t = openTable(dm, dm.TableVOP, "SPRVOP", "SVOP_1");
    const bool inRun = inCalculationRun(dm);
    if (cache.table != &t || cache.stamp != dm.CalcStamp || !inRun) {
        const xbase::ChangeStamp now = inRun ? t.changeStamp() : xbase::ChangeStamp();
        if (!(cache.table == &t && inRun && cache.complete &&
              xbase::unchangedSince(cache.file, now)))
            cache.clear();
        cache.table = &t;
        cache.stamp = dm.CalcStamp;
        cache.file = now;
    }
    if (inRun && !cache.complete)
        readAllPaymentTypes(t, cache);
    return t;
}

} // namespace

const PaymentTypeRow &paymentType(data::TDMform &dm, int vop)
{
    PaymentTypeCache &cache = paymentTypeCache();
    if (cacheServesRun(cache, dm)) {
        auto it = cache.rows.find(vop);
        if (it != cache.rows.end() && it->second)
            return *it->second;
    }
    xbase::Table &t = refreshCache(dm, cache);
    auto &row = cache.rows[vop];
    if (!row)
        row = cache.complete || !fitsKey(vop) ? notFound(t, vop)
                                              : std::make_unique<PaymentTypeRow>(t, vop);
    return *row;
}

bool paymentTypesHeldForRun(data::TDMform &dm)
{
    PaymentTypeCache &cache = paymentTypeCache();
    if (!cacheServesRun(cache, dm))
        refreshCache(dm, cache);
    return cacheServesRun(cache, dm);
}

uint64_t paymentTypesRead()
{
    return paymentTypeCache().reads;
}

void revalidatePaymentTypes()
{
    paymentTypeCache().stamp = QDateTime();
}

bool vopProperty(data::TDMform &dm, int vop, const char *field)
{
    return paymentType(dm, vop).logical(field);
}

bool isAccrual(data::TDMform &dm, int vop)
{
    return vopProperty(dm, vop, "PVP");
}

void markCalculated(data::TDMform &dm, bool flag)
{
    if (!dm.TableSR.isOpen() || dm.TableSR->eof())
        return;
    xbase::Table &sr = *dm.TableSR.get();
    const int i = fieldOf(sr, "NO_RAS");
    if (sr.state() != xbase::Table::State::Browse) {
        sr.setLogical(i, flag);
        return;
    }
    if (sr.logical(i) == flag)
        return;
    sr.edit();
    try {
        sr.setLogical(i, flag);
        sr.post();
    } catch (...) {
        sr.cancel();
        throw;
    }
}

QString payMonth()
{
    return common::CurrentPayMonth();
}

} // namespace pay
} // namespace lang
