#include "lists/window/report_menu.h"

#include "data/table_fields.h"
#include "data/user_info.h"

#include <algorithm>

namespace lists {

using namespace data::detail;

namespace {

// The records of MASSOT in the order of tag ot1 (ID + str(NPP,10)), taken from the rows
// themselves: the table is small, and a cursor opened before without its index (the main
// calculation's) leaves none to follow.
std::vector<uint32_t> inOt1Order(xbase::Table &t)
{
    std::vector<std::pair<QString, uint32_t>> keys;
    for (t.goTop(); !t.eof(); t.skip())
        keys.emplace_back(textOf(t, "ID") + str(intOf(t, "NPP"), 10), t.recno());
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<uint32_t> out;
    for (const auto &k : keys)
        out.push_back(k.second);
    return out;
}

} // namespace

std::vector<ReportMenuItem> ReportMenuItems(data::TDMform &dm, const data::UserInfo &user)
{
    ScratchTable t(dm, "MASSOT", "");
    if (!t.isOpen())
        return {};
    std::vector<ReportMenuItem> items;
    try {
        for (const uint32_t recNo : inOt1Order(*t)) {
            t->goTo(recNo);
            const QString kind = trimmedTextOf(*t, "ID_OT");
            if ((kind != QLatin1String("DOC") && kind != QLatin1String("RAS")) ||
                !logicalOf(*t, "SELF_MENU") || !data::HasAccess(trimmedTextOf(*t, "ACC"), user) ||
                intOf(*t, "IDMENU") != 0)
                continue;
            const QString caption = trimmedTextOf(*t, "NAMEOT");
            if (caption == QLatin1String("-")) {
                if (!items.empty())
                    items.push_back({caption, 0, true});
                continue;
            }
            items.push_back({caption, int(t->recno()), false});
        }
    } catch (const std::exception &e) {
        reportError(dm, e);
        items.clear();
    }
    return items;
}

} // namespace lists
