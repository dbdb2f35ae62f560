/*
 * Reads the row to be moved, lists the groups it may go into and writes its new PARENT. open()
 * comes first: it opens two cursors on the tree tag and copies what later calls need of the row
 * into members. SubGroups walks one level on the first cursor and asks CountSubGroups, which has
 * the second, whether each group has an expand mark. Move uses neither: WriteGroupTable hands it a
 * table of its own, on which refusal checks the target just before the write.
 */
#include "lists/window/group_move.h"

#include "lists/window/list_groups.h"

#include "common/messenger.h"
#include "data/lookups.h"
#include "data/table_fields.h"

#include <QStringList>

namespace lists {

using namespace data::detail;

namespace {

// The scope key of a group's sub-groups under the tree tag: its rows, groups first.
std::string subGroupScope(qint64 code)
{
    return (GroupScope(code) + QLatin1Char('1')).toStdString();
}

bool isFolder(const xbase::Table &t)
{
    return intOf(t, "IS_FOLDER") == 1;
}

} // namespace

GroupMove::GroupMove(data::TDMform &dm, const QString &kind, uint32_t recNo)
    : dm_(dm), kind_(kind), recNo_(recNo)
{
}

GroupMove::~GroupMove()
{
    // Also runs when open() failed halfway, with the first table open and the second not.
    dm_.CloseTable(tree_);
    dm_.CloseTable(count_);
}

bool GroupMove::open()
{
    if (!dm_.OpenFile(tree_, kind_, 1).ok() || !dm_.OpenFile(count_, kind_, 1).ok())
        return false;
    try {
        xbase::Table &t = *tree_.get();
        // The name, code, kind and parent are copied out here because SubGroups later moves this
        // same cursor.
        t.goTo(recNo_);
        isFolder_ = isFolder(t);
        cod_ = intOf(t, "COD");
        parent_ = intOf(t, "PARENT");
        const bool vop = kind_ == QLatin1String("VOP");
        if (isFolder_ || vop) {
            rowName_ = trimmedTextOf(t, GroupNameField(kind_));
        } else {
            QStringList parts;
            // Empty parts are dropped before joining, so a person without IMIA reads "FAM OTCH"
            // with one space, not two.
            for (const char *field : {"FAM", "IMIA", "OTCH"})
                if (const QString part = trimmedTextOf(t, field); !part.isEmpty())
                    parts << part;
            rowName_ = parts.join(QLatin1Char(' '));
        }
        const QString kind = isFolder_ ? QStringLiteral("Группа")
                             : vop     ? QStringLiteral("Вид оплаты")
                                       : QStringLiteral("Сотрудник");
        label_ = QStringLiteral("%1 \"%2\"").arg(kind, rowName_);
    } catch (const std::exception &e) {
        return reportError(dm_, e);
    }
    return true;
}

std::vector<GroupNode> GroupMove::SubGroups(qint64 code)
{
    std::vector<GroupNode> nodes;
    if (!tree_.isOpen())
        return nodes;
    xbase::Table &t = *tree_.get();
    try {
        const std::string scope = subGroupScope(code);
        // Both ends of the scope are the same key, so the loop meets just the sub-groups of
        // `code`, not its other rows. The scope is cleared afterwards for the next call.
        t.setScope(scope, scope);
        for (t.goTop(); !t.eof(); t.skip()) {
            GroupNode node;
            node.item = {t.recno(), intOf(t, "COD"), true, false};
            if (isFolder_ && node.item.cod == cod_)
                continue; // the moved group, and so all inside it
            node.name = trimmedTextOf(t, GroupNameField(kind_));
            nodes.push_back(node);
        }
        t.clearScope();
    } catch (const std::exception &e) {
        reportError(dm_, e);
    }
    // Done after the walk, one count per group found. If the walk failed, the groups read up to
    // then are still returned.
    for (GroupNode &node : nodes)
        node.hasSubGroups = CountSubGroups(node.item.cod) > 0;
    return nodes;
}

int GroupMove::CountSubGroups(qint64 code)
{
    if (!count_.isOpen())
        return 0;
    xbase::Table &t = *count_.get();
    int count = 0;
    try {
        const std::string scope = subGroupScope(code);
        t.setScope(scope, scope);
        // Takes in the moved group too. If it is the only sub-group of group 5, the count is 1
        // here and 0 after the correction below.
        count = int(t.countRows());
        // The moved group is not offered, so it gives its parent no expand mark.
        if (isFolder_ && parent_ == code && count > 0)
            --count;
        t.clearScope();
    } catch (const std::exception &e) {
        reportError(dm_, e);
    }
    return count;
}

// Why the row may not go into the target; empty when it may. `codes` is on the code tag.
QString GroupMove::refusal(xbase::Table &codes, qint64 target) const
{
    // Collects the target and its ancestors by following PARENT. Moving group 3 into 7, where 7
    // lies in 5 and 5 in 3, gives 7, 5, 3; finding 3 there means the target is inside the moved
    // group.
    const std::vector<GroupStep> up = WalkUp(target, [&codes](qint64 code) {
        const std::string key = GroupScope(code).toStdString();
        xbase::SeekOptions exact;
        // Without an exact seek a missing code could land on the next key and pass for another
        // group.
        exact.soft = false;
        if (!codes.seek(key, exact) || !isFolder(codes))
            return GroupStep{};
        return GroupStep{codes.recno(), code, intOf(codes, "PARENT")};
    });
    // An empty chain is normal for the root, which has no row; for any other target it means the
    // group is gone.
    if (target != 0 && up.empty())
        return QStringLiteral("Выбранной группы больше нет. Перенос не выполнен.");
    // Only a group can hold the target, so an employee or payment type needs no such check, even
    // if its COD equals some group's.
    if (isFolder_)
        for (const GroupStep &step : up)
            if (step.code == cod_)
                return QStringLiteral("Нельзя перенести папку саму в себя!!!");
    return {};
}

bool GroupMove::Move(qint64 target)
{
    bool moved = false;
    QString why;
    const bool ran = WriteGroupTable(
        dm_, kind_,
        [&](xbase::Table &t) {
            t.withHeaderLock([&] {
                why = refusal(t, target);
                if (!why.isEmpty())
                    return;
                // The seeks in refusal() left the cursor on one of the target's ancestors, so it
                // must return to the moved row before edit().
                t.goTo(recNo_);
                t.edit();
                t.setNumber(fieldOf(t, "PARENT"), double(target));
                t.post();
                moved = true;
            });
        },
        [&] {
            return QStringLiteral("Перенос в группу невозможен: запись \"%1\" сейчас изменяет "
                                  "другой пользователь.")
                .arg(rowName_);
        });
    // Told once the lock is let go: other workstations do not wait for the message.
    if (!why.isEmpty())
        dm_.messenger().ErrorBox(nullptr, why);
    // Both are needed: a refusal ends the callback normally without a write, and only `moved`
    // tells that apart from success.
    return ran && moved;
}

} // namespace lists
