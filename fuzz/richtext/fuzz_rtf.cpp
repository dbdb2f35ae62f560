// Any bytes given to the RTF reader end in a document or an error; whatever is read must also
// write out again.
#include "fuzz_common.h"
#include "richtext/rtf.h"
#include "richtext/rvf_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    richtext::Document doc;
    QString error;
    if (richtext::readRtf(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), doc,
                          &error)) {
        richtext::writeRtf(doc);
        richtext::writeRvf(doc);
    }
    return 0;
}
