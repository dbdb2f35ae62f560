// What "Перенести в группу" does, without widgets: the row to move and its caption, the groups
// a level of the tree offers, and the write of the new PARENT.
//
// The tree never offers the moved group nor anything inside it, and the write checks again,
// under the table's header lock, that the target is not the moved group or one of its
// sub-groups: no group becomes its own ancestor, also when two workstations move groups into
// each other at once.
#pragma once

#include "data/table_object.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace data {
class TDMform;
}

namespace lists {

// The data of one node of the move window's tree.
struct ItemRec
{
    uint32_t recNo = 0; // the group row
    qint64 cod = 0;
    bool isFolder = true;
    bool loaded = false; // its sub-groups were added
};

// A group a level of the tree offers.
struct GroupNode
{
    ItemRec item;
    QString name;
    bool hasSubGroups = false; // shown with an expand mark
};

class GroupMove
{
public:
    GroupMove(data::TDMform &dm, const QString &kind, uint32_t recNo);
    ~GroupMove();
    GroupMove(const GroupMove &) = delete;
    GroupMove &operator=(const GroupMove &) = delete;

    // Reads the row and opens the tree's cursors. False when the table or the row cannot be
    // read (the message was shown).
    bool open();

    // "Группа "name"", "Сотрудник "surname name patronymic"" or "Вид оплаты "name"".
    QString label() const { return label_; }
    // The row as a message names it: the group's or payment type's name, the person's full name.
    QString rowName() const { return rowName_; }
    bool movingGroup() const { return isFolder_; }

    // The sub-groups of the group `code` (0 the root) in tree order, the moved group left out.
    std::vector<GroupNode> SubGroups(qint64 code);
    // How many of them there are.
    int CountSubGroups(qint64 code);

    // Writes PARENT := target (0 the root) under the record's lock. Refused, with the reason
    // shown and nothing written: a target that is the moved group or inside it, a target group
    // that no longer exists, a row another workstation holds, a failed write.
    bool Move(qint64 target);

private:
    QString refusal(xbase::Table &codes, qint64 target) const;

    data::TDMform &dm_;
    QString kind_;
    uint32_t recNo_;
    data::TableObject tree_{QStringLiteral("TableTree")};
    data::TableObject count_{QStringLiteral("TableCount")};
    QString label_, rowName_;
    bool isFolder_ = false;
    qint64 cod_ = 0;
    qint64 parent_ = 0;
};

} // namespace lists
