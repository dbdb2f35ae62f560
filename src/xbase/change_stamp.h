// The change stamp of a table: what tells a reader, cheaply and without any change to the file
// format, whether any workstation wrote to the table since it last looked. It holds the record
// count and, for each of the table's .dbf, .fpt and .cdx, the file's identity, size and times:
// every write by any process moves the modification time, a rename puts another file there.
//
// File times are kept with the file system's granularity (a few milliseconds locally, two
// seconds on FAT), so a write in the same tick as the look would leave the same time. A stamp
// taken within kStampSettleSeconds of a file's time is therefore "unsettled": comparing it
// never answers "unchanged", and the reader looks again (as a version-control index treats a
// file written in the second it was read).
#pragma once

#include <cstdint>

namespace xbase {

inline constexpr int kStampSettleSeconds = 3;

struct FileStamp
{
    bool exists = false;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNs = 0, changedNs = 0; // mtime and ctime, nanoseconds since the epoch

    bool operator==(const FileStamp &) const = default;
};

struct ChangeStamp
{
    uint32_t records = 0; // the record count the file size gives
    FileStamp dbf, memo, index;
    int64_t takenNs = 0; // the wall clock when it was taken

    // The same record count and the same files with the same sizes and times.
    bool sameState(const ChangeStamp &other) const;
    // Whether a file time lies so close to the moment of taking that a later write could
    // leave the same time.
    bool unsettled() const;
};

// Whether nothing was written between `before` and `now`: the same state, and `before` was
// settled.
bool unchangedSince(const ChangeStamp &before, const ChangeStamp &now);

} // namespace xbase
