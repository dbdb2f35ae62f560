/*
 * Knows which tables carry a personnel number and works on them in two ways: TnUsage tells whether
 * a number occurs, RenumberEmployee moves one employee's rows to another number. Both take their
 * list from TnTables, so a table added there is checked and renumbered alike. The journal records
 * each table once it is finished; a later run skips the tables up to that one and, in a half-done
 * table, finds only the rows that still have the old number. RenumberEmployee takes no lock
 * itself: ChangeNumber calls it while holding the base exclusively.
 */
#include "payroll/tn_change/tn_tables.h"

#include "payroll/closing/closing_tables.h"
#include "payroll/shared/base_paths.h"

#include "common/text_routines.h"
#include "data/base_files/step_hook.h"
#include "data/data_module.h"
#include "xbase/error.h"
#include "xbase/table.h"

#include <QFileInfo>

#include <algorithm>

namespace payroll {

namespace {

// The trailing space is part of the key: the padded number begins at the fourth character.
const QString kInfoKind = QStringLiteral("SR ");

// A seek of the rows that begin with the key, deleted rows included: a deleted row of the old
// number that someone recalls later must not come back under a number nobody has.
xbase::SeekOptions prefixSeek()
{
    xbase::SeekOptions o;
    o.soft = false;
    o.exact = false;
    o.showDeleted = true;
    return o;
}

QString journalName(int n)
{
    return QStringLiteral("JUR%1").arg(n);
}

int tnField(const xbase::Table &t, const TnTable &table)
{
    // INFO keeps the number in NUMBER; the other tables of the list keep it in TN.
    return RequiredField(t, table.key == TnTable::Key::Info ? "NUMBER" : "TN");
}

QString infoNumber(qint64 tn)
{
    return common::PadLeft(QString::number(tn), 20);
}

void setNumber(xbase::Table &t, int field, const TnTable &table, qint64 tn)
{
    // INFO holds the number as text. It is written with the same padding that TnKey uses, or later
    // seeks would miss the row.
    if (table.key == TnTable::Key::Info)
        t.setText(field, infoNumber(tn).toStdString());
    else
        t.setNumber(field, double(tn));
}

bool carries(const xbase::Table &t, int field, const TnTable &table, qint64 tn)
{
    if (table.key == TnTable::Key::Info)
        return QString::fromStdString(t.text(field)).trimmed() == QString::number(tn);
    return qint64(t.number(field)) == tn;
}

// One row changed: the edit is cancelled when its post fails (the engine does so) or when
// setting the value throws.
void renumberRow(xbase::Table &t, int field, const TnTable &table, qint64 tn)
{
    t.edit();
    try {
        setNumber(t, field, table, tn);
        t.post();
    } catch (...) {
        // After a failed post the edit is already cancelled and the table is back in Browse, so
        // only an edit still open is cancelled here. The exception goes on to RenumberEmployee,
        // which turns it into a message.
        if (t.state() != xbase::Table::State::Browse)
            t.cancel();
        throw;
    }
}

// The rows of the old number in one table get the new one; a step after each row.
void renumberTable(xbase::Table &t, const TnTable &table, const TnChangeArgs &args)
{
    const int field = tnField(t, table);
    int rows = 0;
    const auto passRow = [&] {
        PassTnChangeStep(QStringLiteral("%1 row %2").arg(table.name).arg(++rows));
    };
    // Walked tables have no tag to seek by, so each record number from 1 to recCount is visited.
    // Changing the number cannot disturb this order, as it could in a walk along an index on that
    // number.
    if (table.key == TnTable::Key::Walked) {
        const uint32_t count = t.recCount();
        for (uint32_t r = 1; r <= count; ++r) {
            t.goTo(r);
            if (carries(t, field, table, args.oldTn)) {
                renumberRow(t, field, table, args.newTn);
                passRow();
            }
        }
        return;
    }
    // The two numbers must differ: with an equal pair the row would stay within the key and the
    // loop would not end. TnChangeArgs::valid refuses such a pair, and CheckNewNumber refuses the
    // employee's own number.
    const std::string key = TnKey(table, args.oldTn).toStdString();
    // Each renumbered row leaves the key's range, so the next seek finds the next row.
    while (t.seek(key, prefixSeek())) {
        renumberRow(t, field, table, args.newTn);
        passRow();
    }
}

QString failedText(const TnTable &table, const QString &why)
{
    return QStringLiteral("Не могу сменить табельный номер в таблице %1:\n%2\nСмена номера не "
                          "закончена: она будет продолжена повторным нажатием \"Записать\" или "
                          "при следующем запуске программы.")
        .arg(table.name, why);
}

} // namespace

// The order matters to interrupted runs: the journal stores one table name, and RenumberEmployee
// treats everything up to that name as done. A table inserted before the recorded one would be
// skipped when an older journal is continued.
std::vector<TnTable> TnTables(data::TDMform &dm)
{
    using K = TnTable::Key;
    std::vector<TnTable> out = {{QStringLiteral("ZARVX"), QStringLiteral("ZAR_1"), K::Number},
                                {QStringLiteral("ZARARC"), QStringLiteral("NK_1"), K::Number},
                                {QStringLiteral("ARCHIV"), QStringLiteral("ARC_1"), K::Number},
                                {QStringLiteral("KADRS"), QStringLiteral("KD2"), K::Number}};
    if (dm.JournalTables.empty())
        dm.InitJournals();
    const QString base = dm.GetCurrentFolder();
    // A journal table is listed only if it is both known to the data module and present as a file,
    // since a missing file could not be opened and would stop the check or the renumbering.
    for (int n = 1; n <= int(dm.JournalTables.size()); ++n)
        if (dm.JournalTable(n) &&
            QFileInfo::exists(BaseFilePath(base, QStringLiteral("DBF\\") + journalName(n) +
                                                     QStringLiteral(".dbf"))))
            out.push_back({journalName(n), QStringLiteral("JUR1"), K::Number});
    out.push_back({QStringLiteral("ZARVED"), QString(), K::Walked});
    out.push_back({QStringLiteral("PS"), QString(), K::Walked});
    out.push_back({QStringLiteral("JUROP"), QStringLiteral("Jop1"), K::Number});
    out.push_back({QStringLiteral("INFO"), QStringLiteral("Inf1"), K::Info});
    // The directory comes last on purpose: until the other tables are done the employee is still
    // found under his old number, so he can be selected again and the same change continued.
    out.push_back({QStringLiteral("SPRRAB"), QStringLiteral("SR_1"), K::Number});
    return out;
}

QString TnKey(const TnTable &table, qint64 tn)
{
    if (table.key == TnTable::Key::Info)
        return kInfoKind + infoNumber(tn);
    // The fixed width keeps prefix seeks exact: 42 becomes four spaces and "42", which cannot
    // match 420, whereas a bare "42" would.
    return common::IntToSpaceStr(tn, 6);
}

// ---- usage ----

struct TnUsage::Open
{
    Open(data::TDMform &dm, TnTable t)
        : table(std::move(t)), cursor(dm, QStringLiteral("TnUsage") + table.name)
    {
    }
    // Declared before the cursor because members are initialised in this order, and the cursor's
    // name is built from table.name. That name differs per table, as many of these cursors stay
    // open together.
    TnTable table;
    OwnCursor cursor;
};

// Indexed tables stay open for seeks, while the walked ones are read once into walkedNumbers_.
// Changes made to a walked table afterwards are not seen, so a fresh answer needs a new TnUsage.
TnUsage::TnUsage(data::TDMform &dm) : dm_(dm)
{
    for (const TnTable &t : TnTables(dm)) {
        auto open = std::make_unique<Open>(dm, t);
        xbase::Table &table = open->cursor.open(t.name, t.tag);
        if (t.key == TnTable::Key::Walked) {
            const int field = tnField(table, t);
            const uint32_t count = table.recCount();
            for (uint32_t r = 1; r <= count; ++r) {
                table.goTo(r);
                walkedNumbers_.push_back(qint64(table.number(field)));
            }
            continue; // the numbers are read: the table is not needed any more
        }
        tables_.push_back(std::move(open));
    }
    // hasRows uses a binary search, which requires sorted numbers; duplicates do no harm.
    std::sort(walkedNumbers_.begin(), walkedNumbers_.end());
}

// Defined here because Open is complete only in this file, and destroying the owned pointers needs
// the complete type.
TnUsage::~TnUsage() = default;

bool TnUsage::inDirectory(qint64 tn)
{
    for (const auto &o : tables_)
        if (o->table.name == QLatin1String("SPRRAB")) {
            xbase::SeekOptions exact;
            exact.soft = false;
            exact.exact = false;
            // Only live rows count here. A deleted employee's number is therefore not in the
            // directory, yet hasRows still finds it, and CheckNewNumber answers UsedBefore.
            exact.showDeleted = false;
            return o->cursor->seek(TnKey(o->table, tn).toStdString(), exact);
        }
    return false;
}

bool TnUsage::hasRows(qint64 tn)
{
    if (std::binary_search(walkedNumbers_.begin(), walkedNumbers_.end(), tn))
        return true;
    // A deleted directory row counts too: the employee may be recalled with his history.
    for (const auto &o : tables_)
        if (o->cursor->seek(TnKey(o->table, tn).toStdString(), prefixSeek()))
            return true;
    return false;
}

// ---- the journal ----

TnChangeArgs TnChangeArgs::From(const data::OperationRecord &record)
{
    TnChangeArgs a;
    // Text that is no number converts to 0, which valid() then refuses.
    a.oldTn = record.Argument(QStringLiteral("Old")).toLongLong();
    a.newTn = record.Argument(QStringLiteral("New")).toLongLong();
    return a;
}

bool TnChangeArgs::valid() const
{
    return oldTn > 0 && oldTn <= kMaxTn && newTn > 0 && newTn <= kMaxTn && oldTn != newTn;
}

data::OperationJournal TnChangeJournal(const QString &baseFolder, const TnChangeArgs &args)
{
    data::OperationJournal j(baseFolder, kTnChangeOperation);
    j.SetArgument(QStringLiteral("Old"), QString::number(args.oldTn));
    j.SetArgument(QStringLiteral("New"), QString::number(args.newTn));
    return j;
}

bool ReadTnChangeJournal(const QString &baseFolder, data::OperationRecord &out)
{
    std::vector<data::OperationRecord> records;
    QString error;
    data::ReadOperationJournals(baseFolder, records, error);
    // Journals of other operations are passed over and the first one of this kind is taken;
    // ChangeNumber does not begin a second change while one is pending.
    for (const data::OperationRecord &r : records)
        if (r.operation == kTnChangeOperation) {
            out = r;
            return true;
        }
    return false;
}

void PassTnChangeStep(const QString &what)
{
    data::PassStep(kTnChangeOperation + QStringLiteral(": ") + what);
}

// Returns an empty string on success, otherwise the message to show. It can be run again with the
// same pair, because rows already moved no longer match the old number.
QString RenumberEmployee(data::TDMform &dm, const TnChangeArgs &args, const QString &doneStep)
{
    const std::vector<TnTable> tables = TnTables(dm);
    data::OperationJournal journal = TnChangeJournal(dm.GetCurrentFolder(), args);
    // Tables up to the one the journal names are done; a name no longer among them (a journal
    // file gone meanwhile) starts again from the first, which only carries what is left.
    size_t first = 0;
    // With "ARCHIV" recorded, index 2 matches and `first` becomes 3, so work resumes at KADRS.
    // With the last table recorded the loop below has nothing to do and only Finish is left.
    for (size_t i = 0; i < tables.size(); ++i)
        if (tables[i].name == doneStep)
            first = i + 1;
    for (size_t i = first; i < tables.size(); ++i) {
        const TnTable &table = tables[i];
        try {
            OwnCursor cursor(dm, QStringLiteral("TnChange"));
            renumberTable(cursor.open(table.name, table.tag), table, args);
            // The close is checked before the journal moves on, so a table is not recorded as done
            // when closing it failed.
            if (!cursor.close())
                return failedText(table, dm.LastError());
        } catch (const std::exception &e) {
            return failedText(table, QString::fromStdString(e.what()));
        }
        // If the step cannot be recorded the run stops here. The next one opens this table again,
        // finds no rows left under the old number and goes on.
        if (const QString e = journal.Pass(table.name); !e.isEmpty())
            return failedText(table, e);
    }
    if (const QString e = journal.Finish(); !e.isEmpty())
        return e;
    PassTnChangeStep(QStringLiteral("finished"));
    return {};
}

data::FinishResult FinishInterruptedTnChange(data::TDMform &dm, const data::OperationRecord &record)
{
    const TnChangeArgs args = TnChangeArgs::From(record);
    // The pair comes from a file and not from a checked box, so it is tested before any table is
    // opened; the journal's own line goes into the message.
    if (!args.valid())
        return {false, QStringLiteral("Журнал смены табельного номера поврежден: ") + record.line};
    // Starts from the recorded step without asking whether the new number is free: rows moved by
    // the interrupted run would make it look used.
    const QString e = RenumberEmployee(dm, args, record.step);
    if (!e.isEmpty())
        return {false, QStringLiteral("Не могу закончить прерванную смену табельного номера %1 на "
                                      "%2:\n%3")
                           .arg(args.oldTn)
                           .arg(args.newTn)
                           .arg(e)};
    return {true, QStringLiteral("Прерванная смена табельного номера %1 на %2 доведена до конца.")
                      .arg(args.oldTn)
                      .arg(args.newTn)};
}

void RegisterTnChangeFinisher()
{
    // Links the operation name stored in the journal to the function that can complete it, so a
    // journal left by an earlier run can be handled without the window.
    data::RegisterOperationFinisher(kTnChangeOperation, FinishInterruptedTnChange);
}

} // namespace payroll
