// The current employee's archived rows, read once for one main calculation and reused by every
// sum of it: the closed months' pay rows (ZARARC), the employee archive (ARCHIV) and the
// parameters row (PARM) of each archived month. A main calculation asks the sums many times over
// the same months (the year to date, then month by month); in a shared base every walk of the
// archive is another round of index checks and reads, because one employee's months lie far
// apart in the files.
//
// Why the copy cannot go stale: the archive and the parameters are written only by month
// closing, which opens them exclusively, so no station writes them while any station calculates
// an employee; and the snapshot lives for one employee's calculation only. The pay month's rows
// (ZARVX) are written by the calculation itself and are never kept here.
//
// A part is read for a range of months wider than the period asked (the pay month's year, and
// the period): the algorithm moves the period month by month, and every sum then takes the rows
// of its own period from the copy, in the order the walk would give them.
#pragma once

#include "xbase/record_source.h"
#include "xbase/table.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace data {
class TDMform;
}

namespace lang::pay {

// One record of a table kept as its bytes: an expression reads it as it would read the table's
// current row. Its memo fields are read from the table when an expression asks for them.
class KeptRecord : public xbase::RecordSource
{
public:
    KeptRecord(xbase::Table &table, std::string_view bytes, uint32_t recno, bool found = true)
        : table_(&table), bytes_(bytes), recno_(recno), found_(found)
    {
    }
    // A record whose bytes lie in a buffer of many (`at` from its start; the buffer may grow).
    KeptRecord(xbase::Table &table, const std::string &buffer, size_t at, size_t length,
               uint32_t recno)
        : table_(&table), buffer_(&buffer), at_(at), length_(length), recno_(recno), found_(true)
    {
    }
    const std::vector<xbase::FieldInfo> &fields() const override { return table_->fields(); }
    std::string_view record() const override
    {
        return buffer_ ? std::string_view(*buffer_).substr(at_, length_) : std::string_view(bytes_);
    }
    std::string memo(int fieldIndex) const override;
    uint32_t recno() const override { return recno_; }
    xbase::CodePage codePage() const override { return table_->codePage(); }
    bool found() const { return found_; }
    // The raw bytes of a field ("" for an unknown field).
    std::string_view rawField(int field) const;

private:
    xbase::Table *table_;
    std::string bytes_;
    const std::string *buffer_ = nullptr;
    size_t at_ = 0, length_ = 0;
    uint32_t recno_;
    bool found_;
};

// An archived pay row (ZARARC).
struct ArchivedPayRow
{
    int vop = 0;
    double sm = 0;
    std::string mes;
    KeptRecord record;
};

// A row of the employee archive (ARCHIV).
struct ArchivedEmployeeRow
{
    std::string mes;
    KeptRecord record;
};

class ArchiveSnapshot
{
public:
    // The buffers of the last snapshot are taken over, so an employee's calculation does not
    // allocate its rows afresh.
    explicit ArchiveSnapshot(data::TDMform &dm);
    ~ArchiveSnapshot();
    ArchiveSnapshot(const ArchiveSnapshot &) = delete;
    ArchiveSnapshot &operator=(const ArchiveSnapshot &) = delete;

    // The employee's ZARARC rows of the months [from, to] in tag NK_1 order.
    template <class Fn>
    void forEachPayRow(const std::string &employee, const std::string &from, const std::string &to,
                       Fn fn)
    {
        forEachOfMonths(payRows(employee, from, to), from, to, fn);
    }
    // The employee's ARCHIV rows of the months [from, to] in tag ARC_1 order.
    template <class Fn>
    void forEachArchiveRow(const std::string &employee, const std::string &from,
                           const std::string &to, Fn fn)
    {
        forEachOfMonths(archiveRows(employee, from, to), from, to, fn);
    }
    // The PARM row of a month as an exact seek on tag Parm1 finds it (a blank row, not found,
    // when there is none). The rows are kept from one employee to the next while PARM's file
    // stays as it was.
    const KeptRecord &parameters(const std::string &month);
    // Puts PARM on the pay month's row, where the archive sums always leave it; a seek only
    // when something moved it since, or its file changed.
    void leaveParametersOnPayMonth(const std::string &payMonth);

private:
    // Both tags order an employee's rows by month: the period's rows lie together.
    template <class Row, class Fn>
    static void forEachOfMonths(const std::vector<Row> &rows, const std::string &from,
                                const std::string &to, Fn &fn)
    {
        auto it = std::partition_point(rows.begin(), rows.end(), [&](const Row &r) {
            return std::string_view(r.mes).substr(0, from.size()) < from;
        });
        // The loop's own test is the upper bound: only the lower one is left to check.
        for (; it != rows.end() && std::string_view(it->mes).substr(0, to.size()) <= to; ++it)
            if (std::string_view(it->mes).substr(0, from.size()) >= from)
                fn(*it);
    }

    // What a part was read under: another employee, table object, deleted-row rule or filter,
    // or a period outside the months read, means reading it again.
    struct ReadUnder
    {
        std::string employee;
        const xbase::Table *table = nullptr;
        bool hideDeleted = true;
        std::string filter;
        std::string from, to;
        bool covers(const ReadUnder &wanted) const;
    };

    const std::vector<ArchivedPayRow> &payRows(const std::string &employee, const std::string &from,
                                               const std::string &to);
    const std::vector<ArchivedEmployeeRow> &
    archiveRows(const std::string &employee, const std::string &from, const std::string &to);
    ReadUnder wanted(xbase::Table &t, const std::string &employee, const std::string &from,
                     const std::string &to, const ReadUnder &read) const;

    data::TDMform &dm_;
    ReadUnder payRead_, archiveRead_;
    bool payLoaded_ = false, archiveLoaded_ = false;
    std::vector<ArchivedPayRow> payRows_;
    std::string payBytes_; // the records of payRows_, one after another
    std::vector<ArchivedEmployeeRow> archiveRows_;
    std::string archiveBytes_; // the records of archiveRows_
};

// While one lives (a month run's batch of employees), the archive tables the snapshots read
// stay held from their first read to its end, instead of being locked, checked and let go
// again for each employee: on a shared folder each of those is a round trip to the server.
// The holds step aside should the calculation itself write those tables meanwhile; other
// stations' writes of the archive wait for the batch, as its pay rows make them wait.
class ArchiveBatchHolds
{
public:
    ArchiveBatchHolds();
    ~ArchiveBatchHolds();
    ArchiveBatchHolds(const ArchiveBatchHolds &) = delete;
    ArchiveBatchHolds &operator=(const ArchiveBatchHolds &) = delete;

    // Holds the table for the rest of the batch, when a batch lives (false when none does).
    static bool holdForBatch(xbase::Table &t);

private:
    std::vector<std::unique_ptr<xbase::Table::YieldingReadHold>> holds_;
    ArchiveBatchHolds *previous_;
};

// The snapshot of the running main calculation; nullptr outside one (a report's sums read the
// tables every time).
ArchiveSnapshot *activeArchiveSnapshot();

// Makes a fresh snapshot active while it lives: one employee's main calculation. The PARM rows
// read are kept for the next one while PARM's change stamp stays (revalidateParameters()).
class ArchiveSnapshotScope
{
public:
    explicit ArchiveSnapshotScope(data::TDMform &dm);
    ~ArchiveSnapshotScope();
    ArchiveSnapshotScope(const ArchiveSnapshotScope &) = delete;
    ArchiveSnapshotScope &operator=(const ArchiveSnapshotScope &) = delete;

private:
    ArchiveSnapshot snapshot_;
    ArchiveSnapshot *previous_;
};

} // namespace lang::pay
