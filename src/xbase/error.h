// Errors of the table engine. Every failure the engine reports is an Error with a code the
// callers can branch on, the file it concerns, the system errno when one caused it, and a
// message in Russian that can be shown to the user as it stands.
#pragma once

#include <stdexcept>
#include <string>

namespace xbase {

enum class ErrorCode
{
    FileNotFound,     // the table, memo or index file is not there
    AccessDenied,     // the file system refused access
    SharingViolation, // the file is open exclusively elsewhere, or an exclusive open is refused
    LockConflict,     // a record, header or file lock is held by someone else
    Busy,             // the table is in the middle of another operation (re-entrant call)
    CorruptTable,     // the .dbf does not parse
    CorruptMemo,      // the .fpt does not parse or a memo reference points outside it
    CorruptIndex,     // the .cdx does not parse
    IndexMissing,     // the structural index is expected but absent
    BadExpression,    // an xBase expression does not compile
    TypeMismatch,     // an operation on values of the wrong type
    UnknownField,
    UnknownAlias,
    NumericOverflow, // a number does not fit its N field
    BadValue,        // a value the field cannot hold (text the code page lacks, bad field list)
    ReadOnly,        // a write to a table opened read-only
    NotPositioned,   // no current record (EOF/BOF) or a call in the wrong edit state
    WrongPassword,
    Unsupported, // a format feature the engine does not handle (encrypted tables, ...)
    Io,          // a read or write failed
};

struct Error : std::runtime_error
{
    ErrorCode code;
    std::string path; // the file concerned, "" when none
    int sysErrno = 0; // errno of the failed system call, 0 when none

    Error(ErrorCode c, const std::string &message, std::string p = {}, int err = 0)
        : std::runtime_error(message), code(c), path(std::move(p)), sysErrno(err)
    {
    }

    // The structural index is damaged or missing, but the table itself is sound: the caller
    // may rebuild the index (after taking the table exclusively).
    bool isIndexDamage() const
    {
        return code == ErrorCode::CorruptIndex || code == ErrorCode::IndexMissing;
    }
};

} // namespace xbase
