// The current employee's archived rows, read once per main calculation.
#include "lang/payroll/pay_archive_snapshot.h"

#include "lang/payroll/pay_tables.h"

#include "xbase/change_stamp.h"
#include "xbase/dbf_format.h"

#include <algorithm>
#include <optional>

namespace lang::pay {

namespace {

ArchiveSnapshot *&activeSlot()
{
    static ArchiveSnapshot *active = nullptr;
    return active;
}

// The PARM rows read by the main calculations of a run, kept across employees: only month
// closing writes the parameters, yet a change of the file makes them read again.
struct KeptParameters
{
    const xbase::Table *table = nullptr;
    xbase::ChangeStamp file;
    std::map<std::string, std::unique_ptr<KeptRecord>> rows;
    // Where PARM was left on the pay month's row, while nothing else moved it.
    bool payMonthKnown = false;
    uint32_t payMonthRecno = 0;
    bool payMonthEof = false;
    bool checked = false; // the file was looked at for the current employee

    // Forgets what another table object read, or what was read before a station wrote PARM.
    void checkFor(xbase::Table &parm)
    {
        if (table == &parm && checked)
            return;
        const xbase::ChangeStamp now = parm.changeStamp();
        if (table != &parm || !xbase::unchangedSince(file, now)) {
            rows.clear();
            payMonthKnown = false;
        }
        table = &parm;
        file = now;
        checked = true;
    }
};

ArchiveBatchHolds *&batchHoldsSlot()
{
    static ArchiveBatchHolds *active = nullptr;
    return active;
}

// A scan of one employee's part of an archive table: under the batch's hold when a batch
// lives, else under a hold of its own.
class ScanHold
{
public:
    explicit ScanHold(xbase::Table &t)
    {
        if (!ArchiveBatchHolds::holdForBatch(t))
            own_.emplace(t);
    }

private:
    std::optional<xbase::Table::ReadHold> own_;
};

KeptParameters &keptParameters()
{
    static KeptParameters kept;
    return kept;
}

xbase::SeekOptions exactSeek()
{
    xbase::SeekOptions exact;
    exact.soft = false;
    return exact;
}

// The buffers of the snapshot that ended last, kept for the next employee's.
struct SpareBuffers
{
    std::vector<ArchivedPayRow> payRows;
    std::vector<ArchivedEmployeeRow> archiveRows;
    std::string payBytes, archiveBytes;
};

SpareBuffers &spareBuffers()
{
    static SpareBuffers spare;
    return spare;
}

// Where a field lies in the table's records.
struct FieldSpan
{
    size_t offset = 0, length = 0;
    bool numeric = false; // read as a number the way Table::number reads it

    FieldSpan(const xbase::Table &t, int field)
    {
        const xbase::FieldInfo &f = t.fields()[size_t(field)];
        offset = size_t(f.offset);
        length = size_t(f.length);
        numeric = f.type == 'N' || f.type == 'F' || f.type == 'C';
    }
    std::string_view of(std::string_view record) const { return record.substr(offset, length); }
};

} // namespace

ArchiveSnapshot::ArchiveSnapshot(data::TDMform &dm) : dm_(dm)
{
    SpareBuffers &spare = spareBuffers();
    payRows_.swap(spare.payRows);
    archiveRows_.swap(spare.archiveRows);
    payBytes_.swap(spare.payBytes);
    archiveBytes_.swap(spare.archiveBytes);
}

ArchiveSnapshot::~ArchiveSnapshot()
{
    payRows_.clear();
    archiveRows_.clear();
    payBytes_.clear();
    archiveBytes_.clear();
    SpareBuffers &spare = spareBuffers();
    if (payBytes_.capacity() >= spare.payBytes.capacity()) {
        payRows_.swap(spare.payRows);
        archiveRows_.swap(spare.archiveRows);
        payBytes_.swap(spare.payBytes);
        archiveBytes_.swap(spare.archiveBytes);
    }
}

std::string KeptRecord::memo(int fieldIndex) const
{
    if (!found_)
        return {};
    table_->goTo(recno_);
    return table_->memo(fieldIndex);
}

std::string_view KeptRecord::rawField(int field) const
{
    const auto &f = fields();
    if (field < 0 || size_t(field) >= f.size())
        return {};
    return record().substr(size_t(f[size_t(field)].offset), size_t(f[size_t(field)].length));
}

bool ArchiveSnapshot::ReadUnder::covers(const ReadUnder &wanted) const
{
    return employee == wanted.employee && table == wanted.table &&
           hideDeleted == wanted.hideDeleted && filter == wanted.filter && from <= wanted.from &&
           wanted.to <= to;
}

// The months to read for a period: the pay month's year and the period itself, joined with the
// months read before for the same employee and table, so that a period moving back and forth
// over the year reads the archive once.
ArchiveSnapshot::ReadUnder ArchiveSnapshot::wanted(xbase::Table &t, const std::string &employee,
                                                   const std::string &from, const std::string &to,
                                                   const ReadUnder &read) const
{
    ReadUnder w;
    w.employee = employee;
    w.table = &t;
    w.hideDeleted = dm_.environment().settings().hideDeleted;
    w.filter = t.filterText();
    w.from = from;
    w.to = to;
    if (read.covers(w))
        return read;
    const std::string month = payMonth().toStdString();
    const std::string yearStart = month.substr(0, 4) + "01";
    w.from = std::min(from, yearStart);
    w.to = std::max(to, month);
    const bool sameSource = read.employee == employee && read.table == &t &&
                            read.hideDeleted == w.hideDeleted && read.filter == w.filter;
    if (sameSource && !read.from.empty()) {
        w.from = std::min(w.from, read.from);
        w.to = std::max(w.to, read.to);
    }
    return w;
}

const std::vector<ArchivedPayRow> &ArchiveSnapshot::payRows(const std::string &employee,
                                                            const std::string &from,
                                                            const std::string &to)
{
    xbase::Table &t = openTable(dm_, dm_.TableZarArc, "ZARARC", "NK_1");
    ReadUnder w = wanted(t, employee, from, to, payRead_);
    if (payLoaded_ && payRead_.covers(w))
        return payRows_;
    payLoaded_ = false;
    payRows_.clear();
    payBytes_.clear();
    const int vopField = fieldOf(t, "VOP"), smField = fieldOf(t, "SM"),
              mesField = fieldOf(t, "MES");
    // The three fields are cut from the record read once for the row; a field that holds no
    // number is read through the table, which says so.
    const FieldSpan vop(t, vopField), sm(t, smField), mes(t, mesField);
    {
        ScopeGuard scope(t, employee + w.from, employee + w.to);
        ScanHold hold(t);
        for (t.goTop(); !t.eof(); t.skip()) {
            const size_t at = payBytes_.size();
            const std::string_view record = t.record();
            payBytes_ += record;
            payRows_.push_back(
                {int(vop.numeric ? xbase::parseNumber(vop.of(record)) : t.number(vopField)),
                 sm.numeric ? xbase::parseNumber(sm.of(record)) : t.number(smField),
                 std::string(mes.of(record)),
                 KeptRecord(t, payBytes_, at, record.size(), t.recno())});
        }
    }
    payRead_ = std::move(w);
    payLoaded_ = true;
    return payRows_;
}

const std::vector<ArchivedEmployeeRow> &ArchiveSnapshot::archiveRows(const std::string &employee,
                                                                     const std::string &from,
                                                                     const std::string &to)
{
    xbase::Table &t = openTable(dm_, dm_.TableARC, "ARCHIV", "ARC_1");
    ReadUnder w = wanted(t, employee, from, to, archiveRead_);
    if (archiveLoaded_ && archiveRead_.covers(w))
        return archiveRows_;
    archiveLoaded_ = false;
    archiveRows_.clear();
    archiveBytes_.clear();
    const int mesField = fieldOf(t, "MES");
    {
        ScopeGuard scope(t, employee + w.from, employee + w.to);
        ScanHold hold(t);
        const FieldSpan mes(t, mesField);
        for (t.goTop(); !t.eof(); t.skip()) {
            const size_t at = archiveBytes_.size();
            const std::string_view record = t.record();
            archiveBytes_ += record;
            archiveRows_.push_back({std::string(mes.of(record)),
                                    KeptRecord(t, archiveBytes_, at, record.size(), t.recno())});
        }
    }
    archiveRead_ = std::move(w);
    archiveLoaded_ = true;
    return archiveRows_;
}

const KeptRecord &ArchiveSnapshot::parameters(const std::string &month)
{
    xbase::Table &parm = openTable(dm_, dm_.TableParm, "PARM", "Parm1");
    KeptParameters &kept = keptParameters();
    kept.checkFor(parm);
    auto it = kept.rows.find(month);
    if (it != kept.rows.end())
        return *it->second;
    // Every archived month read so far at once, under one check of the index.
    std::vector<std::string> months{month};
    for (const ArchivedEmployeeRow &row : archiveRows_)
        if (!kept.rows.count(row.mes))
            months.push_back(row.mes);
    {
        xbase::Table::ReadHold hold(parm);
        for (const std::string &m : months) {
            if (kept.rows.count(m))
                continue;
            const bool found = parm.seek(m, exactSeek());
            kept.rows.emplace(m, std::make_unique<KeptRecord>(parm, parm.record(),
                                                              found ? parm.recno() : 0, found));
        }
    }
    kept.payMonthKnown = false; // the seeks moved PARM
    return *kept.rows.at(month);
}

void ArchiveSnapshot::leaveParametersOnPayMonth(const std::string &payMonth)
{
    xbase::Table &parm = openTable(dm_, dm_.TableParm, "PARM", "Parm1");
    KeptParameters &kept = keptParameters();
    kept.checkFor(parm);
    if (kept.payMonthKnown && parm.recno() == kept.payMonthRecno && parm.eof() == kept.payMonthEof)
        return;
    parm.seek(payMonth, exactSeek());
    kept.payMonthRecno = parm.recno();
    kept.payMonthEof = parm.eof();
    kept.payMonthKnown = true;
}

ArchiveBatchHolds::ArchiveBatchHolds() : previous_(batchHoldsSlot())
{
    batchHoldsSlot() = this;
}

ArchiveBatchHolds::~ArchiveBatchHolds()
{
    batchHoldsSlot() = previous_;
}

bool ArchiveBatchHolds::holdForBatch(xbase::Table &t)
{
    ArchiveBatchHolds *batch = batchHoldsSlot();
    if (!batch)
        return false;
    auto &holds = batch->holds_;
    std::erase_if(holds, [](const auto &h) { return !h->holding(); });
    for (const auto &h : holds)
        if (h->table() == &t)
            return true;
    holds.push_back(std::make_unique<xbase::Table::YieldingReadHold>(t));
    return true;
}

ArchiveSnapshot *activeArchiveSnapshot()
{
    return activeSlot();
}

ArchiveSnapshotScope::ArchiveSnapshotScope(data::TDMform &dm)
    : snapshot_(dm), previous_(activeSlot())
{
    activeSlot() = &snapshot_;
}

void revalidateParameters()
{
    keptParameters().checked = false;
}

ArchiveSnapshotScope::~ArchiveSnapshotScope()
{
    activeSlot() = previous_;
}

} // namespace lang::pay
