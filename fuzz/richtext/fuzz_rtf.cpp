// Any bytes given to the RTF reader end in a document or an error; whatever is read must also
// write out again, and lay out on pages (whatever its page setup) and paint its first page.
#include "fuzz_common.h"
#include "richtext/pagination.h"
#include "richtext/rtf.h"
#include "richtext/rvf_format.h"

#include <QImage>
#include <QPainter>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    richtext::Document doc;
    QString error;
    if (richtext::readRtf(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), doc,
                          &error)) {
        richtext::writeRtf(doc);
        richtext::writeRvf(doc);
        const richtext::PageLayout pages(doc);
        if (pages.pageCount() > 0) {
            QImage sheet(64, 64, QImage::Format_RGB32);
            QPainter painter(&sheet);
            painter.scale(0.05, 0.05);
            pages.paintPage(painter, 1);
        }
    }
    return 0;
}
