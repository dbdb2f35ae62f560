// One run at a time in the process. A report or algorithm run, the one-employee document, the
// formula calculator while it evaluates, month closing and table restructuring all work on
// process-wide state (the language's variables and work areas, the report buffers, the
// tables' positions) and let events through while they work, so a second one started meanwhile
// would corrupt the first. Each takes the lock for its whole span:
//
//   data::RunLock lock("отчет");           // who holds it, for the developer
//   if (!lock.owned()) {
//       messenger.WarningBox(nullptr, data::RunLock::BusyMessage());
//       return;                             // nothing else happens
//   }
//
// The lock is released when the object goes. It is not recursive: a holder that calls into
// another holder's code passes its own lock on instead of taking a new one.
#pragma once

#include <QString>

namespace data {

class RunLock
{
public:
    explicit RunLock(const QString &holder = QString());
    ~RunLock();
    RunLock(const RunLock &) = delete;
    RunLock &operator=(const RunLock &) = delete;

    // Whether this object took the lock (false: someone else holds it).
    bool owned() const { return owned_; }
    // Gives the lock back before the object goes.
    void release();

    // Whether anyone holds the lock now, and who.
    static bool Busy();
    static QString Holder();
    // "Выполняется другой отчет или алгоритм. Дождитесь его завершения."
    static QString BusyMessage();

private:
    bool owned_ = false;
};

} // namespace data
