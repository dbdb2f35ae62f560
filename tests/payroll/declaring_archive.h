// A zip archive whose directory declares sizes its data does not hold, for the checks that weigh
// an archive before unpacking it.
#pragma once

#include <QByteArray>

namespace payrolltest {

// An archive of `count` entries, each a few bytes of deflate that declare `declared` bytes
// unpacked: what the directory says is all the restore may trust before it unpacks.
inline QByteArray declaringArchive(int count, quint32 declared)
{
    QByteArray out, directory;
    const auto u16 = [](QByteArray &b, quint16 v) {
        b.append(char(v & 0xff)).append(char(v >> 8));
    };
    const auto u32 = [&u16](QByteArray &b, quint32 v) {
        u16(b, quint16(v & 0xffff));
        u16(b, quint16(v >> 16));
    };
    const QByteArray deflated("\x03\x00", 2); // an empty final block
    for (int i = 0; i < count; ++i) {
        const QByteArray name =
            i == 0 ? QByteArray("DBF/ZSETUP.DBF") : "DBF/Z" + QByteArray::number(i) + ".DBF";
        const quint32 offset = quint32(out.size());
        QByteArray common;
        u16(common, 20);
        u16(common, 0); // flags
        u16(common, 8); // deflate
        u32(common, 0); // time and date
        u32(common, 0); // crc
        u32(common, quint32(deflated.size()));
        u32(common, declared);
        u16(common, quint16(name.size()));
        u16(common, 0);
        out.append("PK\x03\x04", 4).append(common).append(name).append(deflated);
        directory.append("PK\x01\x02", 4);
        u16(directory, 20);
        directory.append(common);
        u16(directory, 0); // comment
        u16(directory, 0); // disk
        u16(directory, 0); // internal attributes
        u32(directory, 0); // external attributes
        u32(directory, offset);
        directory.append(name);
    }
    const quint32 dirOffset = quint32(out.size());
    out.append(directory);
    out.append("PK\x05\x06", 4);
    u16(out, 0);
    u16(out, 0);
    u16(out, quint16(count));
    u16(out, quint16(count));
    u32(out, quint32(directory.size()));
    u32(out, dirOffset);
    u16(out, 0);
    return out;
}

} // namespace payrolltest
