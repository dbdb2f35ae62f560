// Any bytes given to the .rvf reader end in a document or an error; a document read must write
// back to the same structure (written twice, the same bytes) and lay out on pages. Read for an
// editor (long tables as chains) it must write the same bytes and lay out the same pages.
#include "fuzz_common.h"
#include "richtext/pagination.h"
#include "richtext/rvf_format.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    richtext::Document doc;
    QString error;
    if (!richtext::readRvf(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), doc,
                           &error))
        return 0;
    const QByteArray once = richtext::writeRvf(doc);
    richtext::Document again;
    if (!richtext::readRvf(once, again, &error) || richtext::writeRvf(again) != once)
        std::abort(); // our own output must read back unchanged
    const richtext::PageLayout pages(doc);
    richtext::Document chained;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!richtext::readRvf(bytes, chained, &error, /*chainLongTables=*/true) ||
        richtext::writeRvf(chained) != once ||
        richtext::PageLayout(chained).pageCount() != pages.pageCount())
        std::abort(); // a chain is the one table of the file
    return 0;
}
