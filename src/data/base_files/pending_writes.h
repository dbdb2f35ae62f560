// Two rows of two tables that belong together (a staff-change order and the staff unit it
// changes) cannot be written in one write, and a crash between the two would leave one without
// the other for good. Such a pair is written under a small journal of its own in the base's WORK
// folder, <Name>.pending: one key-value line saying what is about to be written, written whole
// before the first row and removed after the second. A start that finds the journal hands it to
// the finisher registered under its name, which makes the rows agree (both written, or neither)
// and removes the journal.
//
// Unlike an operation's journal (operation_journal.h) it needs no exclusive use of the base:
// the writer and its finisher serialise on a lock of their own choosing (a table's header
// lock), and the finisher works under the rows' locks while other workstations go on. It runs
// at every start after the interrupted operations, and the writer finishes a journal it finds
// before it writes its own.
#pragma once

#include "data/base_files/operation_journal.h"

#include <QString>

#include <functional>

namespace data {

class TDMform;

// A pending journal as read back: its name and its line.
struct PendingWrite
{
    QString name;
    QString line;

    QString Argument(const QString &key) const;
};

// Makes the rows of an interrupted pair agree and removes the journal (under the lock the
// writer holds). A refusal's text is shown and the journal stays.
using PendingFinisher = std::function<FinishResult(TDMform &dm, const PendingWrite &write)>;

void RegisterPendingFinisher(const QString &name, PendingFinisher finisher);
void UnregisterPendingFinisher(const QString &name);

// The journal file of a pair in a base; `name` is Latin letters only (IsJournalName).
QString PendingJournalPath(const QString &baseFolder, const QString &name);
// Writes the journal whole (durable_files.h). An empty text on success, else the reason.
QString WritePendingJournal(const QString &baseFolder, const QString &name, const QString &line);
// The journal's line; false when there is none (or it cannot be read: `error` says why).
bool ReadPendingJournal(const QString &baseFolder, const QString &name, QString &line,
                        QString &error);
// Removes the journal durably. An empty text on success, else the reason.
QString RemovePendingJournal(const QString &baseFolder, const QString &name);

// At start, under shared use of the base: every journal of the base's WORK folder handed to its
// finisher. What the finishers did and what they could not do is shown in one message each; the
// start goes on either way (a pair left as it was stays named in its journal).
void FinishPendingWrites(TDMform &dm);

} // namespace data
