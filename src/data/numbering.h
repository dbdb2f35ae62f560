// New numbers for new rows: personnel numbers, group codes, operator and workstation IDs, and
// the group counts of grouped directories.
//
// A number taken as "the highest + 1" is only safe when the reading and the append that uses
// it cannot interleave with another workstation's. AppendNumbered and IdComp do both under the
// table's header lock; RetTn and RetCod only propose a number for display, and a window that
// then adds the row takes its number again through AppendWithNextTn / AppendWithNextCod.
#pragma once

#include <QString>

#include <functional>

namespace xbase {
class Table;
}

namespace data {

class TDMform;
class TableObject;

// Appends a row to the table open on `target` whose numeric `field` is one more than the
// highest value (read on the tag, or over all rows when the tag is empty; 1 for an empty
// table), all under the table's header lock, and posts it. The target stands on the new row.
// `fill`, when given, sets the new row's other fields before the post, so the row is never seen
// half made. Returns the number; 0 when it would pass `maximum` (`exhausted` shown) or after a
// failure.
qint64 AppendNumbered(TDMform &dm, TableObject &target, const QString &field, const QString &tag,
                      qint64 maximum, const QString &exhausted,
                      const std::function<void(xbase::Table &)> &fill = {});

// The next free personnel number as text: the highest TN + 1, "1" for an empty directory.
// Past 999999 it shows that no number is left and gives empty text (never "0").
QString RetTn(TDMform &dm);
// Appends an employee row (SPRRAB open on target) with the next free TN; 0 when none is left.
qint64 AppendWithNextTn(TDMform &dm, TableObject &target);

// The next group code of a grouped directory kind ("SR", "TAB", "PSR", "VOP"): the highest COD
// + 1, 1 for an empty table; 0 for another kind.
qint64 RetCod(TDMform &dm, const QString &kind);
// Appends a row with the next group code to the kind's table open on target (`fill` as for
// AppendNumbered).
qint64 AppendWithNextCod(TDMform &dm, TableObject &target,
                         const std::function<void(xbase::Table &)> &fill = {});
// Rows directly in the group (its PARENT is the code): groups and items.
int CountFolder(TDMform &dm, const QString &kind, qint64 code);

// A random text of n characters, each a capital Latin letter, a small one or a digit with
// equal chance. The user types it back from the screen (the roll-back's code), so the characters
// that look alike in a sans-serif font (I, l and 1; O, o and 0) are never drawn.
QString RetCodeString(int n);

// This computer's name as the workstation register keeps it: the host name cut to `width`.
QString HostComputerName(int width = 50);
// Registers the workstation in IDCOMP and returns its ID: a known name keeps its ID, a new one
// gets the next (never one another workstation got), and DATE becomes today. ComputerName
// takes the registered name. 0 after a failure (shown).
int IdComp(TDMform &dm, const QString &computerName = HostComputerName());

} // namespace data
