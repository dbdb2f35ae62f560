// Replacing the files of one table (.dbf, .fpt, .cdx) by a freshly written set, so that a crash
// at any moment leaves either the old table or the new one whole.
//
// A single file is replaced atomically by the engine's replaceFiles, but a table is two or
// three files: a crash between their renames would pair a new .dbf with an old .fpt. So the
// swap first writes a journal beside the table (<NAME>.upgrade, made durable before the first
// rename) that lists every rename and deletion. The new files are complete and fsynced before
// the journal exists, so an interrupted swap is always finished forwards: whoever finds the
// journal later carries out what is left of it. Without a journal the old files were never
// touched.
//
// While a swap runs its journal is locked; a journal that is locked belongs to a swap in
// progress on another workstation and is left alone.
#pragma once

#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace data {

struct TableSwap
{
    QString folder;    // the table's real folder
    QString tableName; // bare upper-case name: names the journal
    // (new file, target file) names inside the folder; each new file is complete.
    std::vector<std::pair<QString, QString>> replace;
    // Files of the old table the new one has no counterpart for (an index, a memo file).
    std::vector<QString> remove;
};

// Carries out the swap. The caller holds the exclusive open of the old table throughout.
// Returns an empty text on success, else the reason; after a failure the journal stays when
// renames had begun, and the next FinishInterruptedSwap completes them.
QString SwapTableFiles(const TableSwap &swap);

// Completes the swap of `tableName` that a crash interrupted, if its journal is in `folder`
// and no one is running it. Returns an empty text when there was nothing to do or it was done.
QString FinishInterruptedSwap(const QString &folder, const QString &tableName);

// The same for every journal in `folder`. Returns the reasons of the swaps that could not be
// finished, one per line.
QString FinishInterruptedSwaps(const QString &folder);

// The journal file of a table in a folder.
QString SwapJournalPath(const QString &folder, const QString &tableName);

// For tests of crash safety: called after each file of a swap was renamed into place, with
// the target's name. A hook that ends the process simulates a crash at that point; one that
// throws simulates a failing disk. Empty by default.
using SwapFaultHook = std::function<void(const QString &target)>;
void SetSwapFaultHook(SwapFaultHook hook);

} // namespace data
