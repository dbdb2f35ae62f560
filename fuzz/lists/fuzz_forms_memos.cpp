// Any text read as a colour-rule memo by the three readers and as a list layout: no reader
// fails on it but the strict one with its message, and what the writers make of the result
// reads back the same (and the strict reader accepts every memo the writer makes).
#include "data/color_rules.h"
#include "data/list_layout.h"

#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

const std::vector<xbase::FieldInfo> kFields = {
    {"TN", 'N', 1, 6, 0},    {"FAM", 'C', 7, 30, 0}, {"SM", 'N', 37, 15, 2},
    {"DATP", 'D', 52, 8, 0}, {"PVP", 'L', 60, 1, 0},
};

void colorRules(const QString &memo)
{
    using data::ColorRulesReader;
    // The strict reader leaves out the lines it refuses (a refused base line becomes the plain
    // one) and reads the rest as the list reader does.
    const data::ColorRulesRead strict = data::ReadColorRules(memo, ColorRulesReader::Strict);
    const data::ColorRulesRead list = data::ReadColorRules(memo, ColorRulesReader::List);
    check(strict.rules.size() <= list.rules.size());
    check(!strict.ok() || strict.rules == list.rules);
    for (const data::ColorRule &r : strict.rules)
        check(r.column >= 0);
    for (ColorRulesReader reader : {ColorRulesReader::List, ColorRulesReader::Dialog}) {
        const data::ColorRulesRead first = data::ReadColorRules(memo, reader);
        check(first.ok());
        for (const data::ColorRule &r : first.rules)
            check(r.column >= 0 && r.column2 >= 0);
        const QString written = data::WriteColorRules(first.rules);
        const data::ColorRulesRead again = data::ReadColorRules(written, reader);
        check(again.rules == first.rules);
        check(data::WriteColorRules(again.rules) == written);
        check(data::ReadColorRules(written, ColorRulesReader::Strict).rules.size() ==
              first.rules.size());
    }
}

void listLayout(const QString &memo)
{
    const QString kind = QStringLiteral("SR");
    const std::vector<data::ListColumn> first = data::ReadListLayout(memo, kFields, kind, kind);
    const QString written = data::WriteListLayout(first);
    const std::vector<data::ListColumn> again = data::ReadListLayout(written, kFields, kind, kind);
    check(again.size() == first.size());
    check(data::WriteListLayout(again) == written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString memo = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    colorRules(memo);
    listLayout(memo);
    return 0;
}
