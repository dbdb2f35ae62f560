// Any bytes as a workbook template for the filler. Bytes that start as a zip are the archive
// itself; any other bytes are the parts of a package written out as text ("=== name" lines
// before each part's content) and packed here, so the fuzzer mutates the XML of the workbook,
// its relationships, content types and sheets instead of deflate streams and checksums.
// A template is either refused with a reason or filled; a filled workbook opens again with the
// same sheets: the filler never writes a package it could not read itself.
#include "platform/xlsx_filler.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>
#include <zlib.h>

namespace {

using Part = std::pair<QByteArray, QByteArray>;

std::vector<Part> partsOf(const QByteArray &text)
{
    std::vector<Part> parts;
    for (const QByteArray &chunk : text.split('\n')) {
        if (chunk.startsWith("=== ")) {
            parts.push_back({chunk.mid(4).trimmed(), {}});
        } else if (!parts.empty()) {
            QByteArray &data = parts.back().second;
            if (!data.isEmpty())
                data += '\n';
            data += chunk;
        }
    }
    return parts;
}

void u16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xff)).append(char(v >> 8));
}

void u32(QByteArray &b, quint32 v)
{
    u16(b, quint16(v & 0xffff));
    u16(b, quint16(v >> 16));
}

// A zip of stored entries whose names are flagged UTF-8.
QByteArray storedZip(const std::vector<Part> &parts)
{
    QByteArray out, directory;
    for (const auto &[name, data] : parts) {
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
        const quint32 offset = quint32(out.size());
        for (QByteArray *b : {&out, &directory}) {
            const bool central = b == &directory;
            b->append(central ? "PK\x01\x02" : "PK\x03\x04", 4);
            if (central)
                u16(*b, 20);
            u16(*b, 10);
            u16(*b, 0x800); // UTF-8 names
            u16(*b, 0);     // stored
            u32(*b, 0);
            u32(*b, crc);
            u32(*b, quint32(data.size()));
            u32(*b, quint32(data.size()));
            u16(*b, quint16(name.size()));
            u16(*b, 0);
            if (central) {
                u16(*b, 0);
                u16(*b, 0);
                u16(*b, 0);
                u32(*b, 0);
                u32(*b, offset);
            }
            b->append(name);
            if (!central)
                b->append(data);
        }
    }
    const quint32 dirOffset = quint32(out.size());
    out.append(directory);
    out.append("PK\x05\x06", 4);
    u16(out, 0);
    u16(out, 0);
    u16(out, quint16(parts.size()));
    u16(out, quint16(parts.size()));
    u32(out, quint32(directory.size()));
    u32(out, dirOffset);
    u16(out, 0);
    return out;
}

const std::vector<platform::WorkbookCell> &cells()
{
    static const std::vector<platform::WorkbookCell> list = {
        {1, QStringLiteral("B5"), QStringLiteral("1234.50")},
        {2, QStringLiteral("A1:C3"), QStringLiteral("текст")},
        {1, QStringLiteral("$D$2"), QString()},
        {3, QStringLiteral("A1"), QStringLiteral(" x\r\ny ")},
        {1, QStringLiteral("Итог"), QStringLiteral("5")},
        {1, QStringLiteral("Name1"), QStringLiteral("-7")},
        {2, QStringLiteral("B2"), QStringLiteral("_x0041_")},
        {1, QStringLiteral("ZZ1"), QStringLiteral("1 000")},
        {1, QStringLiteral("B5"), QString()},
    };
    return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray zip = bytes.startsWith("PK") ? bytes : storedZip(partsOf(bytes));
    platform::WorkbookLimits limits;
    limits.maxRangeCells = 2000; // a defined name over a whole sheet would only take time
    platform::WorkbookFiller filler(limits);
    if (!filler.openData(zip)) {
        if (filler.damage().isEmpty())
            std::abort(); // refused without a reason
        return 0;
    }
    const int sheets = filler.sheetCount();
    for (const platform::WorkbookCell &c : cells())
        filler.setCell(c);
    std::vector<Part> filled;
    for (const auto &e : filler.filledEntries())
        filled.push_back({e.name.toUtf8(), e.data});
    platform::WorkbookFiller again(limits);
    if (!again.openData(storedZip(filled)) || again.sheetCount() != sheets) {
        std::fprintf(stderr, "filled workbook refused: %s (sheets %d, then %d)\n",
                     again.damage().toUtf8().constData(), sheets, again.sheetCount());
        std::abort(); // the filler wrote what it cannot read
    }
    return 0;
}
