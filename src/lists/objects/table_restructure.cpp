/*
 * Compares a table with the field rows of its dictionary and, once the user agrees, has it rebuilt
 * to match them. The comparison runs twice: first on the open table, to decide whether there is
 * anything to ask about, and again inside the planner handed to data::UpgradeTable, whose plan is
 * the one carried out. Both runs use the same rows, and the names the fields were renamed from
 * decide where values come from. Those old names are erased from STRUC only after a successful
 * rebuild.
 */
#include "lists/objects/table_restructure.h"

#include "common/messenger.h"
#include "data/field_check.h"
#include "data/run_lock.h"
#include "data/structure_upgrade.h"
#include "lists/objects/row_fields.h"
#include "xbase/table.h"

namespace lists {

namespace {

// Used for the first opening and again for the reopening after the rebuild, so the table comes
// back under the same tag.
data::OpenRequest dbf(const ObjectTable &object)
{
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = object.table;
    r.tag = object.tag;
    return r;
}

// Returns the first match, ignoring case, or null; the pointer goes into `rows` and lasts only as
// long as that vector is unchanged.
const FieldRow *rowNamed(const std::vector<FieldRow> &rows, const QString &name)
{
    for (const FieldRow &r : rows)
        if (r.name.compare(name, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

// Whether the row's values come from the field it was renamed from: the table has that field,
// no row bears its name (it would keep them) and no other row was renamed from it.
bool renameSource(const xbase::Table &table, const std::vector<FieldRow> &rows, const FieldRow &r)
{
    if (r.renamedFrom.isEmpty() || r.renamedFrom.compare(r.name, Qt::CaseInsensitive) == 0 ||
        table.fieldIndex(r.renamedFrom.toUpper().toStdString()) < 0 ||
        rowNamed(rows, r.renamedFrom))
        return false;
    // The count includes `r` itself, so 1 means nobody else claims the field. Two rows renamed
    // from the same field give 2: neither takes its values, and each falls back to its own name.
    int claims = 0;
    for (const FieldRow &other : rows)
        claims += other.renamedFrom.compare(r.renamedFrom, Qt::CaseInsensitive) == 0;
    return claims == 1;
}

// After a rebuild the table bears the new names: the rows forget the old ones, which would
// otherwise name fields a later restructuring might find again. A row changed meanwhile by
// another workstation (no longer of the name it was rebuilt with) is left as it is.
void forgetRenames(data::TDMform &dm, const std::vector<FieldRow> &rows)
{
    // A cursor of its own, opened at the first renamed row; when no row was renamed, STRUC is not
    // touched at all.
    data::TableObject struc(QStringLiteral("TableStrucRenames"));
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QStringLiteral("STRUC");
    for (const FieldRow &row : rows) {
        if (row.renamedFrom.isEmpty())
            continue;
        if (!struc.isOpen() && !dm.OpenApDBF(struc, r).ok())
            return;
        xbase::Table &t = *struc.get();
        try {
            // Record numbers were taken when the rows were read, so the record may since have been
            // deleted or given to another field; both are checked before writing.
            t.goTo(row.recNo);
            if (t.isDeleted() || rowfields::textOf(t, "FIELD_NAME") != row.name)
                continue;
            t.edit();
            rowfields::setText(t, "FIELD_OLD", QString());
            t.post();
        } catch (const std::exception &e) {
            // A failure after edit() leaves the record in editing; it is cancelled so that the
            // loop can go on to the next row. One row's failure is told and does not stop the
            // others.
            if (t.state() != xbase::Table::State::Browse)
                t.cancel();
            dm.messenger().WarningBox(nullptr,
                                      QStringLiteral("Не могу записать описание поля %1: %2")
                                          .arg(row.name, QString::fromStdString(e.what())));
        }
    }
    if (struc.isOpen())
        dm.CloseTable(struc);
}

} // namespace

StructureComparison CompareStructure(const xbase::Table &table, const std::vector<FieldRow> &rows)
{
    StructureComparison c;
    for (const FieldRow &r : rows) {
        // The description always carries the new name, type and size; only the check below looks
        // under the old name.
        data::StrucDbf f{r.name, r.type, quint16(r.width), quint16(r.decimals), {}};
        const QString source = renameSource(table, rows, r) ? r.renamedFrom : r.name;
        int check = data::CheckField(&table, source, r.type, r.decimals, r.width);
        if (check == 0 || check == 3)
            f.Copy = QStringLiteral("*");
        else if (check == 2)
            f.Copy = QString(QChar::fromLatin1(
                table.fields()[size_t(table.fieldIndex(source.toStdString()))].type));
        // A rename counts even when type and size agree. With a row NEW renamed from the table's
        // OLD, this adds 1, and OLD, having no row, adds another 1 in the second loop: 2
        // differences in all.
        if (check != 0 || source != r.name)
            ++c.differences;
        c.sources.push_back(f.Copy.isEmpty() ? QString() : source);
        c.fields.push_back(f);
    }
    for (const xbase::FieldInfo &field : table.fields()) {
        const FieldRow *r = rowNamed(rows, QString::fromStdString(field.name));
        if (!r) {
            ++c.differences;
            continue;
        }
        // Adds up to 3 for one field, on top of what the first loop counted for its row. The total
        // is therefore no number of fields; the callers only test it for zero.
        c.differences += (r->type != QChar::fromLatin1(field.type)) + (r->width != field.length) +
                         (r->decimals != field.decimals);
    }
    return c;
}

RestructureResult RestructureTable(data::TDMform &dm, data::TableObject &table,
                                   const RestructureRequest &request)
{
    common::Messenger &messenger = dm.messenger();
    const data::OpenRequest reopen = dbf(request.object);
    if (!table.isOpen() && !dm.OpenApDBF(table, reopen).ok())
        return RestructureResult::Failed;
    const StructureComparison c = CompareStructure(*table.get(), request.rows);
    if (c.differences == 0) {
        messenger.InfoBox(nullptr, QStringLiteral("Структура файла не требует изменений!!!"));
        return RestructureResult::NoChange;
    }
    // A memo's texts have no width: none goes into a field of another type.
    for (size_t i = 0; i < c.fields.size(); ++i) {
        const int source = table->fieldIndex(c.sources[i].toStdString());
        // Only a memo going into another type is refused; memo to memo passes. This comes before
        // the question, so the user is not asked to confirm a change that cannot be made.
        if (source >= 0 && table->fields()[size_t(source)].type == 'M' &&
            c.fields[i].Type != QLatin1String("M")) {
            messenger.ErrorBox(nullptr, MemoTypeText(c.sources[i]));
            return RestructureResult::Failed;
        }
    }
    if (!messenger.ConfirmBox(nullptr,
                              QStringLiteral(" Хотите изменить структуру файла \"") +
                                  request.caption + QLatin1Char('"'),
                              10, -10))
        return RestructureResult::Declined;
    // The lock object lives until the function returns, so closing the tables, the rebuild, the
    // reopening and the clearing of old names all happen under it.
    data::RunLock lock(QStringLiteral("изменение структуры"));
    if (!lock.owned()) {
        messenger.WarningBox(nullptr, data::RunLock::BusyMessage());
        return RestructureResult::Busy;
    }

    // The plan is made again once the table is held: the dictionary's fields in the list's
    // order, each value from the field of its name when the table has one.
    const std::vector<FieldRow> &rows = request.rows;
    // `rows` is captured by reference, which holds because the request outlives the UpgradeTable
    // call below.
    const data::RebuildPlanner planner =
        [&rows](const xbase::Table &old) -> std::optional<data::RebuildPlan> {
        const StructureComparison c = CompareStructure(old, rows);
        if (c.differences == 0)
            return std::nullopt;
        data::RebuildPlan plan;
        plan.fields = c.fields;
        plan.sources.push_back(c.sources);
        // Where a value comes from is told by `sources` alone; the type letters and blanks the
        // comparison put into Copy are overwritten for the plan.
        for (data::StrucDbf &f : plan.fields)
            f.Copy = QStringLiteral("*");
        return plan;
    };
    data::RebuildOptions options;
    options.exactValues = true;
    options.progress = request.progress;
    options.progressTexts = {
        request.caption, request.caption, QStringLiteral("Редактируем структуру"), {}};
    options.busyMessage =
        QStringLiteral("Для изменения структуры необходимо открыть файл в монопольном режиме!!!");

    dm.CloseAll();
    const data::UpgradeStatus status = data::UpgradeTable(dm, table, reopen, planner, options);
    // Comes before the status is looked at, so the data module's tables are open again whichever
    // branch returns.
    dm.OpenAll();
    switch (status) {
    case data::UpgradeStatus::Rebuilt:
        // Only for a rebuilt table: after any other outcome the table still has the old field
        // names, and the next attempt needs them to find the values.
        forgetRenames(dm, request.rows);
        return RestructureResult::Rebuilt;
    // The first comparison found differences but the planner found none, as when another
    // workstation restructured the table in between.
    case data::UpgradeStatus::UpToDate:
        messenger.InfoBox(nullptr, QStringLiteral("Структура файла не требует изменений!!!"));
        return RestructureResult::NoChange;
    case data::UpgradeStatus::Refused:
        return RestructureResult::Refused;
    case data::UpgradeStatus::Cancelled:
        return RestructureResult::Cancelled;
    case data::UpgradeStatus::Failed:
        break;
    }
    return RestructureResult::Failed;
}

} // namespace lists
