// The HR orders table (KADRS) of bases made before its fields got the names the order windows
// use, and the KADRS rows of the field dictionary (STRUC) that describe it.
//
// Earlier bases kept an order's department and position in NC and DOLJ and the previous ones of
// a transfer in NC1 and DOLJ1, and the dates and days of a leave in DATN, DATK and DNI. Now NC1
// and DOLJ1 are where an order starts from or hires into, NC2 and DOLJ2 a transfer's new place,
// DAT1, DAT2 and DAYOTP the leave; MSG is a comment. The upgrade renames by meaning: a transfer's
// previous place becomes NC1/DOLJ1 and its new one NC2/DOLJ2; any other order's place becomes
// NC1/DOLJ1 (and a previous place it may carry NC2/DOLJ2, so no value is lost). Fields the
// users added stay where they were, with their values.
#pragma once

#include "data/structure_upgrade.h"

namespace data {

// The plan that brings an older KADRS to the order fields, or none when it has them all.
std::optional<RebuildPlan> OrdersRebuildPlan(const xbase::Table &kadrs);

// Brings the KADRS table open on `table` to the order fields (UpgradeTable with the plan above).
UpgradeStatus UpgradeOrders(TDMform &dm, TableObject &table, const OpenRequest &reopen);

// Renames the KADRS rows of STRUC as the table's fields were renamed (a caption the base came
// with becomes the new field's; one the users wrote stays) and adds rows for the order fields
// the table has and the dictionary lacks. Nothing is done for a dictionary without KADRS rows.
// Run at every start, so a start that ended between the table's upgrade and this one is
// finished by the next. False after a message when a row could not be written.
bool AlignOrdersDictionary(TDMform &dm, const xbase::Table &kadrs, xbase::Table &struc);

} // namespace data
