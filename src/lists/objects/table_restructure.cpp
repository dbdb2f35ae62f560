#include "lists/objects/table_restructure.h"

#include "common/messenger.h"
#include "data/field_check.h"
#include "data/run_lock.h"
#include "data/structure_upgrade.h"
#include "xbase/table.h"

namespace lists {

namespace {

data::OpenRequest dbf(const ObjectTable &object)
{
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = object.table;
    r.tag = object.tag;
    return r;
}

const FieldRow *rowNamed(const std::vector<FieldRow> &rows, const QString &name)
{
    for (const FieldRow &r : rows)
        if (r.name.compare(name, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

} // namespace

StructureComparison CompareStructure(const xbase::Table &table, const std::vector<FieldRow> &rows)
{
    StructureComparison c;
    for (const FieldRow &r : rows) {
        data::StrucDbf f{r.name, r.type, quint16(r.width), quint16(r.decimals), {}};
        const int check = data::CheckField(&table, r.name, r.type, r.decimals, r.width);
        if (check == 0 || check == 3)
            f.Copy = QStringLiteral("*");
        else if (check == 2)
            f.Copy = QString(QChar::fromLatin1(
                table.fields()[size_t(table.fieldIndex(r.name.toStdString()))].type));
        if (check != 0)
            ++c.differences;
        c.fields.push_back(f);
    }
    for (const xbase::FieldInfo &field : table.fields()) {
        const FieldRow *r = rowNamed(rows, QString::fromStdString(field.name));
        if (!r) {
            ++c.differences;
            continue;
        }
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
    if (CompareStructure(*table.get(), request.rows).differences == 0) {
        messenger.InfoBox(nullptr, QStringLiteral("Структура файла не требует изменений!!!"));
        return RestructureResult::NoChange;
    }
    if (!messenger.ConfirmBox(nullptr,
                              QStringLiteral(" Хотите изменить структуру файла \"") +
                                  request.caption + QLatin1Char('"'),
                              10, -10))
        return RestructureResult::Declined;
    data::RunLock lock(QStringLiteral("изменение структуры"));
    if (!lock.owned()) {
        messenger.WarningBox(nullptr, data::RunLock::BusyMessage());
        return RestructureResult::Busy;
    }

    // The plan is made again once the table is held: the dictionary's fields in the list's
    // order, each value from the field of its name when the table has one.
    const std::vector<FieldRow> &rows = request.rows;
    const data::RebuildPlanner planner =
        [&rows](const xbase::Table &old) -> std::optional<data::RebuildPlan> {
        const StructureComparison c = CompareStructure(old, rows);
        if (c.differences == 0)
            return std::nullopt;
        data::RebuildPlan plan;
        plan.fields = c.fields;
        plan.sources.emplace_back();
        for (data::StrucDbf &f : plan.fields) {
            plan.sources.back().push_back(f.Copy.isEmpty() ? QString() : f.Name);
            f.Copy = QStringLiteral("*");
        }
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
    dm.OpenAll();
    switch (status) {
    case data::UpgradeStatus::Rebuilt:
        return RestructureResult::Rebuilt;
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
