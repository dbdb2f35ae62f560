/*
 * Climbs from a group to the root by PARENT codes, and runs a caller's write on a list's table.
 * GroupChain gives WalkUp a lookup that reads through the model, then keeps the record numbers of
 * the steps. WriteGroupTable works apart from the model on a table object of its own.
 */
#include "lists/window/list_groups.h"

#include "lists/model/list_model.h"

#include "common/messenger.h"
#include "common/numbers.h"
#include "common/text_routines.h"
#include "data/table_fields.h"

#include <algorithm>
#include <set>

namespace lists {

QString GroupScope(qint64 code)
{
    return common::IntToSpaceStr(code, 10);
}

const char *GroupNameField(const QString &kind)
{
    return kind == QLatin1String("VOP") ? "NAMEO" : "FAM";
}

qint64 RecordNumber(const ListModel &model, uint32_t recNo, const char *field)
{
    return common::TextToInt(model.recordText(recNo, QString::fromLatin1(field)).trimmed());
}

std::vector<GroupStep> WalkUp(qint64 code, const std::function<GroupStep(qint64)> &find)
{
    std::vector<GroupStep> steps;
    std::set<qint64> seen;
    // The insert fails on a code already seen: with 7 under 9 and 9 under 7, the walk returns
    // those two steps and stops.
    while (code != 0 && seen.insert(code).second) {
        const GroupStep step = find(code);
        if (step.recNo == 0)
            break;
        steps.push_back(step);
        code = step.parent;
    }
    return steps;
}

bool WriteGroupTable(data::TDMform &dm, const QString &kind,
                     const std::function<void(xbase::Table &)> &write,
                     const std::function<QString()> &lockConflict)
{
    data::TableObject table(QStringLiteral("TableFolder"));
    if (!dm.OpenFile(table, kind, 0).ok())
        return false;
    xbase::Table &t = *table.get();
    bool written = false;
    try {
        write(t);
        written = true;
    } catch (const xbase::Error &e) {
        // The write may fail before its edit or after its post, when there is no edit to cancel.
        if (t.state() != xbase::Table::State::Browse)
            t.cancel();
        if (e.code == xbase::ErrorCode::LockConflict)
            dm.messenger().ErrorBox(nullptr, lockConflict());
        else
            data::detail::reportError(dm, e);
    } catch (const std::exception &e) {
        if (t.state() != xbase::Table::State::Browse)
            t.cancel();
        data::detail::reportError(dm, e);
    }
    // Both handlers fall through to here, so the table is closed after a failed write too.
    dm.CloseTable(table);
    return written;
}

std::vector<uint32_t> GroupChain(ListModel &model, qint64 parent)
{
    std::vector<uint32_t> chain;
    for (const GroupStep &step : WalkUp(parent, [&model](qint64 code) {
             const uint32_t group = model.findRecNo(QStringLiteral("SR_3"), GroupScope(code), true);
             // An ordinary row that has the code ends the chain just as a missing one does.
             if (group == 0 || RecordNumber(model, group, "IS_FOLDER") != 1)
                 return GroupStep{};
             return GroupStep{group, code, RecordNumber(model, group, "PARENT")};
         }))
        chain.push_back(step.recNo);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

} // namespace lists
