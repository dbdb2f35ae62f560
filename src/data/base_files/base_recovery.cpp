#include "data/base_files/base_recovery.h"

#include "data/base_files/base_bounds.h"
#include "data/base_files/base_lock.h"
#include "data/base_files/base_replace.h"
#include "data/base_files/durable_files.h"
#include "data/base_files/operation_journal.h"
#include "data/base_files/pending_writes.h"
#include "data/data_module.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <chrono>
#include <thread>

namespace data {

namespace {

// Scratch files of journals that never took their names: the crash came before the rename.
void removeScratchJournals(const QString &baseFolder)
{
    const QDir work(WorkFolderOf(baseFolder));
    for (const QString &name :
         work.entryList({QStringLiteral("*.operation.tmp"), QStringLiteral("replace.journal.tmp")},
                        QDir::Files))
        QFile::remove(work.filePath(name));
}

QString unknownOperationText(const QString &operation)
{
    return QStringLiteral("В базе осталась незавершенная операция %1, которую эта версия "
                          "программы завершить не может.\nЗапустите версию программы, в которой "
                          "операция была начата, или обратитесь к разработчикам.")
        .arg(operation);
}

// Exclusive use for the recovery. Shared use is let go while waiting, so that two workstations
// starting at once do not hold each other off: one gets the base, the other finds the journals
// gone once it has finished. True when the lock is exclusive; false with `recovered` set when
// another workstation did the work meanwhile (this one is in the base shared again).
bool takeForRecovery(BaseLock &lock, const QString &base, int waitMs, bool &recovered)
{
    recovered = false;
    if (lock.TryExclusive())
        return true;
    lock.Leave();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (lock.TryExclusive())
            return true;
        if (!HasInterruptedWork(base) || std::chrono::steady_clock::now() >= deadline) {
            recovered = !HasInterruptedWork(base) && lock.EnterShared(base, waitMs);
            return false;
        }
        std::this_thread::sleep_for(
            std::chrono::milliseconds(QRandomGenerator::global()->bounded(30, 120)));
    }
}

// The work itself, under exclusive use. False after the refusal was shown.
bool recover(TDMform &dm, const QString &base, QStringList &report)
{
    common::Messenger &messenger = dm.messenger();
    // Journals read through a WORK that is a link would be someone else's files.
    const QString work = WorkFolderOf(base);
    if (const InsideBase r = ResolveInsideBase(base, QDir(work).dirName()); !r.ok()) {
        messenger.ErrorBox(nullptr, DamagedJournalText(work, r.error));
        return false;
    }
    removeScratchJournals(base);
    // An operation this program cannot finish refuses the start before anything is touched.
    std::vector<OperationRecord> operations;
    QString error;
    if (!ReadOperationJournals(base, operations, error)) {
        messenger.ErrorBox(nullptr, error);
        return false;
    }
    for (const OperationRecord &r : operations)
        if (!FindOperationFinisher(r.operation)) {
            messenger.ErrorBox(nullptr, unknownOperationText(r.operation));
            return false;
        }

    const ReplaceRecovery replaced = FinishInterruptedReplace(base);
    switch (replaced.state) {
    case ReplaceRecovery::State::None:
        break;
    case ReplaceRecovery::State::Finished:
        report << QStringLiteral("Прерванная замена файлов базы завершена (файлов: %1).")
                      .arg(replaced.files);
        report << replaced.warnings;
        break;
    case ReplaceRecovery::State::RolledBack:
        report << QStringLiteral("Прерванная замена файлов базы не была подготовлена до конца и "
                                 "отменена: файлы базы остались прежними.");
        break;
    case ReplaceRecovery::State::Failed:
        messenger.ErrorBox(nullptr,
                           QStringLiteral("Не могу завершить прерванную замену файлов базы: %1\n"
                                          "Работа с базой невозможна, пока замена не завершена.")
                               .arg(replaced.error));
        return false;
    }

    // The replace's last step may have moved an operation on: read the journals again.
    if (!ReadOperationJournals(base, operations, error)) {
        messenger.ErrorBox(nullptr, error);
        return false;
    }
    for (const OperationRecord &r : operations) {
        const OperationFinisher *finisher = FindOperationFinisher(r.operation);
        if (!finisher) {
            messenger.ErrorBox(nullptr, unknownOperationText(r.operation));
            return false;
        }
        const FinishResult done = (*finisher)(dm, r);
        if (!done.ok) {
            messenger.ErrorBox(nullptr, done.text);
            return false;
        }
        if (QString e = RemoveFileDurably(OperationJournalPath(base, r.operation)); !e.isEmpty()) {
            messenger.ErrorBox(nullptr, e);
            return false;
        }
        if (!done.text.isEmpty())
            report << done.text;
    }
    return true;
}

} // namespace

bool EnterBase(TDMform &dm, int waitMs)
{
    BaseLock &lock = dm.baseLock();
    if (lock.EnterShared(dm.GetCurrentFolder(), waitMs))
        return true;
    dm.messenger().ErrorBox(nullptr, lock.error());
    return false;
}

bool HasInterruptedWork(const QString &baseFolder)
{
    // A scratch journal alone is work too: the crash came while the journal was written.
    return !QDir(WorkFolderOf(baseFolder))
                .entryList({QStringLiteral("*.operation"), QStringLiteral("*.operation.tmp"),
                            QStringLiteral("replace.journal"),
                            QStringLiteral("replace.journal.tmp")},
                           QDir::Files)
                .isEmpty();
}

namespace {

// The interrupted replace and operations, under exclusive use.
bool recoverOperations(TDMform &dm, int waitMs)
{
    const QString base = dm.GetCurrentFolder();
    if (!HasInterruptedWork(base))
        return true;
    BaseLock &lock = dm.baseLock();
    if ((!lock.isHeld() || QDir(lock.folder()) != QDir(base)) && !EnterBase(dm, waitMs))
        return false;
    bool recovered = false;
    if (!takeForRecovery(lock, base, waitMs, recovered)) {
        if (recovered)
            return true;
        dm.messenger().ErrorBox(nullptr, BaseBusyText());
        return false;
    }
    QStringList report;
    const bool ok = recover(dm, base, report);
    lock.BackToShared();
    if (!report.isEmpty())
        dm.messenger().InfoBox(nullptr, report.join(QLatin1Char('\n')));
    return ok;
}

} // namespace

bool RecoverInterruptedWork(TDMform &dm, int waitMs)
{
    if (!recoverOperations(dm, waitMs))
        return false;
    // Pairs of rows a crash left half written are made to agree under shared use.
    FinishPendingWrites(dm);
    return true;
}

} // namespace data
