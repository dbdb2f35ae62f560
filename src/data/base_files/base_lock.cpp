// The base lock over the engine's open-file-description locks.
#include "data/base_files/base_lock.h"

#include "xbase/file_io.h"

#include <QDir>

#include <stdexcept>

namespace data {

namespace {

// The byte every workstation locks: shared for being in the base, exclusive for replacing it.
constexpr uint64_t kUseOffset = 0;

} // namespace

BaseLock::BaseLock() = default;

BaseLock::~BaseLock()
{
    Leave();
}

QString BaseLock::FileName()
{
    return QStringLiteral("mardian-base.lock");
}

bool BaseLock::openFile()
{
    if (file_)
        return true;
    const std::string path = QDir(folder_).filePath(FileName()).toStdString();
    try {
        file_ = std::make_unique<xbase::File>(path, xbase::File::Mode::Create);
    } catch (const std::exception &) {
        // A base on a medium this user may not write: being in it is still worth a read lock.
        try {
            file_ = std::make_unique<xbase::File>(path, xbase::File::Mode::ReadOnly);
        } catch (const std::exception &e) {
            error_ = QStringLiteral("Не могу открыть файл блокировки базы %1")
                         .arg(QString::fromStdString(path)) +
                     QStringLiteral(": ") + QString::fromStdString(e.what());
            return false;
        }
    }
    return true;
}

bool BaseLock::EnterShared(const QString &baseFolder, int waitMs)
{
    if (isHeld() && QDir(baseFolder) == QDir(folder_)) {
        BackToShared();
        return true;
    }
    Leave();
    folder_ = baseFolder;
    busy_ = false;
    error_.clear();
    if (!openFile())
        return false;
    try {
        if (file_->lock(kUseOffset, 1, false, waitMs)) {
            mode_ = Mode::Shared;
            return true;
        }
    } catch (const std::exception &e) {
        error_ = QString::fromStdString(e.what());
        file_.reset();
        return false;
    }
    busy_ = true;
    error_ = BaseBusyText();
    file_.reset();
    return false;
}

bool BaseLock::TryExclusive()
{
    if (mode_ == Mode::Exclusive)
        return true;
    if (!file_ && (folder_.isEmpty() || !openFile()))
        return false;
    try {
        // A read lock turns into a write lock in one step, or stays as it was.
        if (file_->tryLock(kUseOffset, 1, true)) {
            mode_ = Mode::Exclusive;
            return true;
        }
    } catch (const std::exception &e) {
        error_ = QString::fromStdString(e.what());
    }
    return false;
}

void BaseLock::BackToShared()
{
    if (mode_ != Mode::Exclusive)
        return;
    // Downgrading one's own write lock never conflicts with anybody.
    if (file_->tryLock(kUseOffset, 1, false))
        mode_ = Mode::Shared;
}

void BaseLock::Leave()
{
    if (file_) {
        file_->unlock(kUseOffset, 1);
        file_.reset();
    }
    mode_ = Mode::None;
}

ExclusiveBaseUse::ExclusiveBaseUse(BaseLock &lock) : lock_(lock)
{
    // An operation run inside another one's exclusive use leaves it to the outer one.
    owner_ = !lock_.isExclusive();
    ok_ = lock_.TryExclusive();
    owner_ = owner_ && ok_;
}

ExclusiveBaseUse::~ExclusiveBaseUse()
{
    if (owner_)
        lock_.BackToShared();
}

QString BaseBusyText()
{
    return QStringLiteral("База занята: на другом рабочем месте выполняется завершение месяца или "
                          "восстановление базы. Повторите попытку позже.");
}

} // namespace data
