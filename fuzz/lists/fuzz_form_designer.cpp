// Any text loaded into the form designer's model, saved, and loaded again: nothing fails, the
// same elements are shown under the same names and kinds with the same pairs the reader did not
// know, the lines not shown and the script before the first element come back as they were,
// every line is still one element, and a third round writes what the second wrote.
#include "lists/forms/design_model.h"
#include "lists/forms/form_writer.h"

#include "common/text_routines.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

struct Shown
{
    QString name;
    int kind; // -1 a page
    lists::EditorKind editor;
    std::vector<std::pair<QString, QString>> otherPairs;
    QString script; // trimmed: a button's script is written trimmed
    bool operator==(const Shown &) const = default;
};

std::vector<Shown> shown(const lists::DesignModel &m)
{
    std::vector<Shown> out;
    for (const lists::DesignPage &p : m.pages)
        out.push_back({p.name, -1, lists::EditorKind::NoButton, m.records[p.record].OtherPairs,
                       common::TrimText(m.records[p.record].Script)});
    for (const lists::DesignControl &c : m.controls)
        out.push_back({c.name, int(c.kind), c.editor, m.records[c.record].OtherPairs,
                       common::TrimText(m.records[c.record].Script)});
    std::sort(out.begin(), out.end(),
              [](const Shown &a, const Shown &b) { return a.name < b.name; });
    return out;
}

std::vector<std::pair<QString, QString>> kept(const lists::DesignModel &m)
{
    std::vector<std::pair<QString, QString>> out;
    for (const lists::KeptLine &k : m.kept)
        out.emplace_back(k.line, k.script);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString memo = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    lists::DesignModel first;
    first.build(memo);
    const bool hadForm = first.formRecord.Type == QLatin1String("FORM");
    const QString text = lists::WriteFormDescription(first);

    lists::DesignModel second;
    check(second.build(text).isEmpty() || !kept(first).empty());
    check(second.recordsRead == first.recordsRead + (hadForm ? 0 : 1));
    check(shown(second) == shown(first));
    check(kept(second) == kept(first));
    check(second.leadingScript == first.leadingScript);
    check(second.formRecord.OtherPairs == first.formRecord.OtherPairs);

    const QString again = lists::WriteFormDescription(second);
    lists::DesignModel third;
    third.build(again);
    check(lists::WriteFormDescription(third) == again);
    return 0;
}
