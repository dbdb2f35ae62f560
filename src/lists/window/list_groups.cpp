#include "lists/window/list_groups.h"

#include "lists/model/list_model.h"

#include "common/numbers.h"
#include "common/text_routines.h"

#include <algorithm>
#include <set>

namespace lists {

QString GroupScope(qint64 code)
{
    return common::IntToSpaceStr(code, 10);
}

qint64 RecordNumber(const ListModel &model, uint32_t recNo, const char *field)
{
    return common::TextToInt(model.recordText(recNo, QString::fromLatin1(field)).trimmed());
}

std::vector<uint32_t> GroupChain(ListModel &model, qint64 parent)
{
    std::vector<uint32_t> chain;
    std::set<qint64> seen;
    while (parent != 0 && seen.insert(parent).second) {
        const uint32_t group = model.findRecNo(QStringLiteral("SR_3"), GroupScope(parent), true);
        if (group == 0 || RecordNumber(model, group, "IS_FOLDER") != 1)
            break;
        chain.push_back(group);
        parent = RecordNumber(model, group, "PARENT");
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

} // namespace lists
