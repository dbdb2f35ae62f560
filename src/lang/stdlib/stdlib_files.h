// The text files that programs create and write (FCREATE, FWRITE, FPUTS, FSEEK, FCLOSE, RENAME).
//
// A handle is our own number (1, 2, ...) into this table, never a descriptor of the operating
// system, so a handle a program made up or kept from a closed file is refused instead of writing
// into whatever the system gave that number. An entry stays in the table when its file is
// closed: a later FCREATE of the same file reopens it empty under the same handle. The diskette
// copy reads the table to find the files a program made.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class QFile;

namespace lang {

class ProgramFiles
{
public:
    ProgramFiles();
    ~ProgramFiles();
    ProgramFiles(const ProgramFiles &) = delete;
    ProgramFiles &operator=(const ProgramFiles &) = delete;

    // The handle of the file: the existing entry's when it is open; a closed entry's file is
    // reopened empty; otherwise the file is created empty (replacing one that exists). -1 when
    // it cannot be created.
    int32_t create(const QString &name);
    // Bytes written at the file's position; 0 for an unknown or closed handle or a failed write.
    int32_t write(int32_t handle, std::string_view bytes);
    // The new position after moving by offset from the start (0), the position (1) or the end
    // (2); 0 for an unknown or closed handle or a position before the start.
    int64_t seek(int32_t handle, int64_t offset, int origin);
    void close(int32_t handle);
    // Every entry of the file at fromPath follows it to its new path and name.
    void renamed(const QString &fromPath, const QString &toPath, const QString &toName);
    // Closes every file and empties the table; a new program starts with no handles.
    void reset();

    // The names as the programs gave them, in the order of their handles.
    std::vector<QString> names() const;
    // The real files, in the same order (what the copy of a run's files copies).
    std::vector<QString> paths() const;

private:
    struct Entry;
    Entry *open(int32_t handle) const;
    std::vector<std::unique_ptr<Entry>> entries_;
};

// The table of the process (programs run one at a time on one thread).
ProgramFiles &programFiles();

// A file name as a program writes it ('\' between folders, any case, relative to the current
// folder) turned into a real path; `mayCreate` lets the last component be missing. Empty when
// it cannot be resolved.
QString programFilePath(const QString &name, bool mayCreate);

} // namespace lang
