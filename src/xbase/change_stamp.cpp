// The change stamp of a table (change_stamp.h).
#include "xbase/change_stamp.h"

#include "xbase/table.h"
#include "xbase/table_share.h"

#include <chrono>
#include <string>
#include <sys/stat.h>

namespace xbase {

namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;

int64_t nanoseconds(const timespec &t)
{
    return int64_t(t.tv_sec) * kNsPerSecond + t.tv_nsec;
}

// The file as it is on disk now, looked up by name: a file renamed over it shows as another.
FileStamp fileStamp(const std::string &path)
{
    FileStamp f;
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return f;
    f.exists = true;
    f.device = uint64_t(st.st_dev);
    f.inode = uint64_t(st.st_ino);
    f.size = uint64_t(st.st_size);
    f.modifiedNs = nanoseconds(st.st_mtim);
    f.changedNs = nanoseconds(st.st_ctim);
    return f;
}

// A write after the look sets the file's time to the time of that write, so only a time that
// lies within the settle period before the look could stay the same.
bool nearTo(const FileStamp &f, int64_t whenNs)
{
    return f.exists && f.modifiedNs > whenNs - int64_t(kStampSettleSeconds) * kNsPerSecond;
}

} // namespace

bool ChangeStamp::unsettled() const
{
    return nearTo(dbf, takenNs) || nearTo(memo, takenNs) || nearTo(index, takenNs);
}

bool ChangeStamp::sameState(const ChangeStamp &other) const
{
    return records == other.records && dbf == other.dbf && memo == other.memo &&
           index == other.index;
}

bool unchangedSince(const ChangeStamp &before, const ChangeStamp &now)
{
    return !before.unsettled() && before.sameState(now);
}

ChangeStamp Table::changeStamp()
{
    check();
    TableShare &s = *share_;
    ChangeStamp stamp;
    // The clock is read before the files: a write after it shows in their times.
    stamp.takenNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    stamp.records = s.exclusive ? s.recordCount : s.refreshCount();
    stamp.dbf = fileStamp(s.dbfPath);
    stamp.memo = fileStamp(s.memoPath);
    stamp.index = fileStamp(s.indexPath);
    return stamp;
}

} // namespace xbase
