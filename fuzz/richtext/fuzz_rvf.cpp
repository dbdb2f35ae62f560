// Any bytes given to the .rvf reader end in a document or an error; a document read must write
// back to the same structure (written twice, the same bytes) and lay out on pages.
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
    (void)pages.pageCount();
    return 0;
}
