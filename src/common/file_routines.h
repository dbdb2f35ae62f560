// File operations of the common procedures: copying, converting a text file to the DOS code
// page, putting a line in front of a text file, and paths relative to the current folder.
//
// A file that is written is never half-written: the new content goes to a temporary file beside
// the target, which is renamed over the target only when everything was written. Failures throw
// FileError with a Russian message naming the file; the target is then left as it was.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

namespace common {

class FileError : public std::runtime_error
{
public:
    explicit FileError(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString &text() const { return text_; }

private:
    QString text_;
};

// Deletes the file when it exists; a failed deletion is ignored.
void DeleteFileIfExists(const QString &fileName);

// Copies `count` bytes of source from `offset` (the rest of the file when count is 0) into dest,
// created or replaced. Returns the number of bytes copied.
qint64 CopyFileStream(const QString &source, const QString &dest, qint64 offset = 0,
                      qint64 count = 0);

// Copies source into dest converting every byte from the Windows to the DOS Cyrillic page, one
// byte for one byte (zero bytes included).
void CopyFileToOem(const QString &source, const QString &dest);

// Puts `line` and CR LF in front of the file's lines, each line then ended by CR LF. The line is
// given in the file's own code page. Returns the length of the line.
int InsertFirstLine(const QString &fileName, const QByteArray &line);

// The bytes of a file of a base, read whole: only a regular file (a link to one followed) of at
// most maxBytes. A FIFO, a device, a folder or a longer file is refused without waiting or
// reading on: false, with a Russian message naming the file in `error`.
bool ReadRegularFile(const QString &fileName, qint64 maxBytes, QByteArray &bytes, QString &error);

// The first `count` bytes of a regular file (fewer when it is shorter); none when it cannot be
// opened or is no regular file (opening a FIFO would wait for ever).
std::optional<QByteArray> ReadFileHead(const QString &fileName, qsizetype count);

// The process's current folder with a trailing '/'.
QString CurrentPath();
// A name inside the current folder in the stored form: the rest after the current folder, with
// '\' between components (the whole rest, however long). Other names come back unchanged.
QString StripCurrentPath(const QString &fileName);

} // namespace common
