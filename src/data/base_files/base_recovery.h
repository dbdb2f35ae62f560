// Entering a base at start, and finishing there whatever a crash interrupted in it.
//
// Entering takes shared use of the base (base_lock.h); it is refused while another workstation
// replaces the base's files. The recovery is the first check of every start: when the base's
// WORK folder holds a journal, it takes the base exclusively, finishes (or, when it was not yet
// prepared, undoes) the interrupted replace, hands every operation journal to its finisher,
// reports what was done in one message and goes back to shared use. Until that has happened no
// table of the base is opened: a base is never worked on half replaced. Then, under shared use,
// the journals of pairs of rows a crash left half written go to their finishers
// (pending_writes.h).
#pragma once

#include <QString>

namespace data {

class TDMform;

// How long a start waits for a workstation that holds the base exclusively.
constexpr int kEnterBaseWaitMs = 2000;
// How long the recovery waits for exclusive use (another workstation may be recovering).
constexpr int kRecoveryWaitMs = 5000;

// Takes shared use of the data module's current base. False after the message was shown.
bool EnterBase(TDMform &dm, int waitMs = kEnterBaseWaitMs);

// Whether the base's WORK folder holds a journal of an interrupted replace or operation (or
// the scratch file of one that was being written).
bool HasInterruptedWork(const QString &baseFolder);

// The recovery at start, on the data module's current base, with no table of it open. True
// when the start may go on; false after the refusal was shown (an operation this program cannot
// finish, a replace that cannot be completed, the base held by another workstation).
bool RecoverInterruptedWork(TDMform &dm, int waitMs = kRecoveryWaitMs);

} // namespace data
