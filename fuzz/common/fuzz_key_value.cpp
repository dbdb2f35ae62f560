// Any text given to the key-value reader reads as pairs with every alphabet; GetKeyValue finds
// the value of the first pair of each key; and the pairs written back by KeyValueWriter read
// back as the same keys and the same values.
#include "common/codepage_text.h"
#include "common/key_value.h"

#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (common::KeyLetters letters : {common::KeyLetters::Latin, common::KeyLetters::Cyrillic,
                                       common::KeyLetters::CyrillicWithYo}) {
        for (const common::KeyValuePair &p : common::ReadKeyValuePairs(line, letters))
            check(p.end == QLatin1Char(',') || p.end == QLatin1Char(';'));
    }

    const std::vector<common::KeyValuePair> pairs = common::ReadKeyValuePairs(line);
    common::KeyValueWriter writer;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const QString wanted = common::AnsiUpperCase(pairs[i].key);
        bool first = true;
        for (size_t j = 0; j < i; ++j)
            first = first && !pairs[j].keyIs(wanted);
        if (first && !wanted.isEmpty())
            check(common::GetKeyValue(line, wanted) == pairs[i].value);
        writer.add(pairs[i].key, pairs[i].value);
    }
    if (pairs.empty())
        return 0;
    const std::vector<common::KeyValuePair> again = common::ReadKeyValuePairs(writer.line());
    check(again.size() == pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i)
        check(again[i].key == pairs[i].key && again[i].value == pairs[i].value);
    return 0;
}
