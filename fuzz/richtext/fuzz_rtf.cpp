// Any bytes given to the RTF reader end in a document or an error; whatever is read must also
// write out again, and lay out on pages (whatever its page setup) and paint its first page.
// Read for an editor (long tables as chains) it must be the same document with the same pages.
#include "fuzz_common.h"
#include "richtext/pagination.h"
#include "richtext/rtf.h"
#include "richtext/rvf_format.h"

#include <QImage>
#include <QPainter>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    richtext::Document doc;
    QString error;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (richtext::readRtf(bytes, doc, &error)) {
        richtext::writeRtf(doc);
        const QByteArray rvf = richtext::writeRvf(doc);
        const richtext::PageLayout pages(doc);
        richtext::Document chained;
        if (!richtext::readRtf(bytes, chained, &error, /*chainLongTables=*/true) ||
            richtext::writeRvf(chained) != rvf ||
            richtext::PageLayout(chained).pageCount() != pages.pageCount())
            std::abort(); // a chain is the one table of the file
        if (pages.pageCount() > 0) {
            QImage sheet(64, 64, QImage::Format_RGB32);
            QPainter painter(&sheet);
            painter.scale(0.05, 0.05);
            pages.paintPage(painter, 1);
        }
    }
    return 0;
}
