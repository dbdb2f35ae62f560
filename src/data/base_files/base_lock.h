// The base lock: who may be in a base while its files are replaced.
//
// Every workstation holds a read lock on one byte of a lock file in the base folder from the
// moment the base becomes current at start until it leaves the base. An operation that replaces
// or rewrites files of the base (month closing, the pay-month roll-back, restore, the change of
// a personnel number) turns its lock into a write lock without waiting, which succeeds only when
// no other workstation is in the base, and turns it back at its end. A start while another
// workstation holds the write lock is refused. The locks are open-file-description locks: they
// belong to this process's open lock file, vanish with the process however it ends (a killed
// workstation blocks nobody) and are not inherited by programs it starts.
//
// The per-file checks of the data module (YesEx, CountExErr, YesExclusive) stay as they are;
// they run under this lock.
#pragma once

#include <QString>

#include <memory>

namespace xbase {
class File;
}

namespace data {

class BaseLock
{
public:
    BaseLock();
    ~BaseLock();
    BaseLock(const BaseLock &) = delete;
    BaseLock &operator=(const BaseLock &) = delete;

    // The lock file's name in the base folder; no archive mask of the program takes it.
    static QString FileName();

    // Takes shared use of the base in `baseFolder`, retrying up to `waitMs` while another
    // workstation holds it exclusively; a base held before is left first. False when the base
    // is busy (busy() true) or the lock file cannot be made (error() says why).
    bool EnterShared(const QString &baseFolder, int waitMs = 0);
    // Shared use becomes exclusive, without waiting: false while any other workstation is in
    // the base. Also takes exclusive use when none was held (the recovery at start lets go of
    // its shared use while it waits for a recovering workstation).
    bool TryExclusive();
    // Exclusive use becomes shared again; shared use is never refused to its holder.
    void BackToShared();
    // Lets go of the base.
    void Leave();

    bool isHeld() const { return mode_ != Mode::None; }
    bool isExclusive() const { return mode_ == Mode::Exclusive; }
    bool busy() const { return busy_; }
    const QString &error() const { return error_; }
    const QString &folder() const { return folder_; }

private:
    enum class Mode
    {
        None,
        Shared,
        Exclusive
    };
    bool openFile();

    std::unique_ptr<xbase::File> file_;
    QString folder_;
    Mode mode_ = Mode::None;
    bool busy_ = false;
    QString error_;
};

// Holds exclusive use for one operation: taken when made, given back (to shared) when it ends.
class ExclusiveBaseUse
{
public:
    explicit ExclusiveBaseUse(BaseLock &lock);
    ~ExclusiveBaseUse();
    ExclusiveBaseUse(const ExclusiveBaseUse &) = delete;
    ExclusiveBaseUse &operator=(const ExclusiveBaseUse &) = delete;

    // False: another workstation is in the base; the operation must not begin.
    bool ok() const { return ok_; }

private:
    BaseLock &lock_;
    bool ok_ = false;
    bool owner_ = false;
};

// The refusal of a start while another workstation holds the base exclusively.
QString BaseBusyText();

} // namespace data
