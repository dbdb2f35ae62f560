// Archives for the zip tests, built by the tests themselves: with libzip where the shape of a
// real archiver matters (flags, encryption), byte by byte where libzip would refuse the shape
// (names no archiver should write).
#pragma once

#include "../common/qstring_printer.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <string>
#include <utility>
#include <vector>

namespace ziptest {

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file and folder under `folder`, relative, sorted.
inline QStringList tree(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

// Bytes that deflate cannot shrink, so an archive of them is as large as they are.
inline QByteArray noise(int size, unsigned seed)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        out[i] = char(seed >> 16);
    }
    return out;
}

// One entry of an archive built by libzip: the name's bytes as stored, no UTF-8 flag.
struct RawEntry
{
    QByteArray name;
    QByteArray data;
};

// An archive written by libzip with the names stored byte for byte (the way the DOS archivers
// of the original platform wrote them) and, with a password, the traditional encryption.
inline void libzipArchive(const QString &path, const std::vector<RawEntry> &entries,
                          const QByteArray &password = {}, bool store = false)
{
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(za, nullptr);
    for (const RawEntry &e : entries) {
        zip_source_t *src =
            zip_source_buffer(za, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        const zip_int64_t i = zip_file_add(za, e.name.constData(), src, ZIP_FL_ENC_CP437);
        ASSERT_GE(i, 0) << zip_strerror(za);
        if (store)
            zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_STORE, 0);
        if (!password.isEmpty()) {
            ASSERT_EQ(zip_file_set_encryption(za, zip_uint64_t(i), ZIP_EM_TRAD_PKWARE,
                                              password.constData()),
                      0);
        }
    }
    ASSERT_EQ(zip_close(za), 0) << zip_strerror(za);
}

// An archive of stored entries written byte by byte, for names libzip will not write (an empty
// one). No flags, no encryption.
inline QByteArray rawArchive(const std::vector<RawEntry> &entries)
{
    QByteArray out, directory;
    const auto u16 = [](QByteArray &b, quint16 v) {
        b.append(char(v & 0xff)).append(char(v >> 8));
    };
    const auto u32 = [&u16](QByteArray &b, quint32 v) {
        u16(b, quint16(v & 0xffff));
        u16(b, quint16(v >> 16));
    };
    for (const RawEntry &e : entries) {
        const quint32 crc = quint32(
            crc32(0, reinterpret_cast<const Bytef *>(e.data.constData()), uInt(e.data.size())));
        const quint32 offset = quint32(out.size());
        out.append("PK\x03\x04", 4);
        u16(out, 10); // version needed
        u16(out, 0);  // flags
        u16(out, 0);  // stored
        u32(out, 0);  // time and date
        u32(out, crc);
        u32(out, quint32(e.data.size()));
        u32(out, quint32(e.data.size()));
        u16(out, quint16(e.name.size()));
        u16(out, 0);
        out.append(e.name).append(e.data);

        directory.append("PK\x01\x02", 4);
        u16(directory, 20);
        u16(directory, 10);
        u16(directory, 0);
        u16(directory, 0);
        u32(directory, 0);
        u32(directory, crc);
        u32(directory, quint32(e.data.size()));
        u32(directory, quint32(e.data.size()));
        u16(directory, quint16(e.name.size()));
        u16(directory, 0); // extra
        u16(directory, 0); // comment
        u16(directory, 0); // disk
        u16(directory, 0); // internal attributes
        u32(directory, 0); // external attributes
        u32(directory, offset);
        directory.append(e.name);
    }
    const quint32 dirOffset = quint32(out.size());
    out.append(directory);
    out.append("PK\x05\x06", 4);
    u16(out, 0);
    u16(out, 0);
    u16(out, quint16(entries.size()));
    u16(out, quint16(entries.size()));
    u32(out, quint32(directory.size()));
    u32(out, dirOffset);
    u16(out, 0);
    return out;
}

// The general-purpose flags of each entry as its central directory record holds them.
inline std::vector<quint16> centralFlags(const QByteArray &archive)
{
    std::vector<quint16> flags;
    for (qsizetype at = archive.indexOf("PK\x01\x02"); at >= 0 && at + 10 < archive.size();
         at = archive.indexOf("PK\x01\x02", at + 4))
        flags.push_back(quint16(quint8(archive[at + 8]) | quint8(archive[at + 9]) << 8));
    return flags;
}

constexpr quint16 kUtf8Flag = 1 << 11;

// The DOS code page bytes of a text of ASCII and Russian letters.
inline QByteArray cp866(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x80)
            out += char(u);
        else if (u >= 0x410 && u <= 0x43f)
            out += char(0x80 + (u - 0x410));
        else if (u >= 0x440 && u <= 0x44f)
            out += char(0xe0 + (u - 0x440));
        else
            ADD_FAILURE() << "no DOS byte for U+" << u;
    }
    return out;
}

// The same in the Windows code page.
inline QByteArray cp1251(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x80)
            out += char(u);
        else if (u >= 0x410 && u <= 0x44f)
            out += char(0xc0 + (u - 0x410));
        else
            ADD_FAILURE() << "no Windows byte for U+" << u;
    }
    return out;
}

} // namespace ziptest
