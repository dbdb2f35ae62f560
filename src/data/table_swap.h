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
// progress on another workstation. Every open of a table through the data module looks for
// its journal first and finishes the swap, or waits for the one in progress, before it reads a
// byte of the table, and looks again once the table is open (a swap may have begun its renames
// meanwhile): no workstation works on a half-swapped table, and nothing it writes is undone by
// a swap finished later.
//
// The journal is a file of the shared folder: anyone who can write that folder can write one,
// and every workstation carries journals out. So a journal is obeyed only when it is a regular
// file (no link followed) of bounded size that names nothing but the files of its own table in
// its own folder ("~upg-<NAME>-..." new files for <NAME>.dbf, .fpt and .cdx) and none of them
// is a link. Any other journal is set aside (renamed to <NAME>.upgrade.refused) with a message
// naming it, and no file is touched.
#pragma once

#include <QString>
#include <QStringList>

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

// What looking for interrupted swaps came to.
struct SwapOutcome
{
    // Swaps that could not be finished (or, when asked to wait, were still running): their
    // tables must not be read. One reason per line.
    QString failure;
    // Journals this program did not write, set aside untouched: one message per line, each
    // naming the journal.
    QString setAside;
};

// Completes the swap of `tableName` that a crash interrupted, if its journal is in `folder`.
// A swap another workstation is running is waited for up to `waitMs` milliseconds; with no
// wait (the start) it is left to that workstation.
SwapOutcome FinishInterruptedSwap(const QString &folder, const QString &tableName, int waitMs = 0);

// The start's recovery of a folder: every journal in it, then the files of rebuilds a crash
// interrupted before their swap (the new table written under "~upg-<NAME>-..." and a journal
// never given its name, <NAME>.upgrade.new). A rebuild's files are removed only while no
// workstation holds their table alone, which every rebuild does from its copy to its swap.
SwapOutcome FinishInterruptedSwaps(const QString &folder);

// For the opener: whether a swap of the table at `dbfPath` is under way or was interrupted
// (its journal is there).
bool SwapJournalExists(const QString &dbfPath);
// Finishes the interrupted swap of the table at `dbfPath`, or waits up to `waitMs` for the one
// another workstation is running.
SwapOutcome SettleSwapOf(const QString &dbfPath, int waitMs);

// The journal file of a table in a folder.
QString SwapJournalPath(const QString &folder, const QString &tableName);

// The files a rebuild writes beside a table before its swap: "~upg-<NAME>-<n>" + extension.
// A stem no file has yet, and the removal of the ones left by rebuilds of that table (only
// while the caller holds the table exclusively).
QString SwapTempStem(const QString &folder, const QString &tableName);
void RemoveSwapTemps(const QString &folder, const QString &tableName);
// The names of a rebuild's leftovers as file masks, for what must never pack them (archives).
QStringList SwapLeftoverMasks();

// For tests of crash safety: called after each file of a swap was renamed into place, with
// the target's name. A hook that ends the process simulates a crash at that point; one that
// throws simulates a failing disk. Empty by default. The swap also passes the named steps
// (step_hook.h) "Swap <NAME>: journal scratch written", "Swap <NAME>: journal written" and
// "Swap <NAME>: renamed <target>".
using SwapFaultHook = std::function<void(const QString &target)>;
void SetSwapFaultHook(SwapFaultHook hook);

} // namespace data
