// The report menu of the employee lists ("Отчет"): the one-employee documents and algorithms of
// MASSOT that the operator may run and that ask to be offered there (SELF_MENU), in the order
// of tag ot1; a row "-" is a separator line.
#pragma once

#include <QString>

#include <vector>

namespace data {
class TDMform;
struct UserInfo;
} // namespace data

namespace lists {

struct ReportMenuItem
{
    QString caption;
    int recNo = 0; // the MASSOT record the document runs from; 0 for a separator
    bool separator = false;

    bool operator==(const ReportMenuItem &) const = default;
};

// The items, read on a cursor of their own: rows with ID_OT "DOC" or "RAS", SELF_MENU true and
// an access string the operator passes; only those of IDMENU 0 make items, and a separator is
// never the first. Empty when MASSOT cannot be read (the user was told why).
std::vector<ReportMenuItem> ReportMenuItems(data::TDMform &dm, const data::UserInfo &user);

} // namespace lists
