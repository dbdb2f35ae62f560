// Any text loaded into the form designer's model, saved, and loaded again: nothing fails, the
// same elements are shown under the same names and kinds with the same pairs the reader did not
// know, the lines not shown and the script before the first element come back as they were,
// every line is still one element, and a third round writes what the second wrote. Whatever
// the text asks, the model holds places, sizes and font sizes to their limits and shows no
// panel nested deeper than the limit.
//
// An input starting with '#' is a recipe for a deep description instead: two bytes give how
// many panels stand each inside the one before (up to 1,000), the rest of the first line is
// added to every panel's line (sizes, fonts, names...), and the lines after it follow the
// panels as they are. Run with -timeout: a description must load in time however deep.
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

// The description a '#' recipe stands for.
QString recipe(const uint8_t *data, size_t size)
{
    const int panels = size >= 3 ? (int(data[1]) | int(data[2]) << 8) % 1001 : 0;
    const QString rest =
        size > 3 ? QString::fromUtf8(reinterpret_cast<const char *>(data + 3), qsizetype(size - 3))
                 : QString();
    const qsizetype end = rest.indexOf(QLatin1Char('\n'));
    const QString extra = rest.left(end < 0 ? rest.size() : end);
    QString memo =
        QStringLiteral("Type=Form, ") + extra + QStringLiteral(";\r\nType=List, Name=COM;\r\n");
    for (int i = 1; i <= panels; ++i)
        memo += QStringLiteral("Type=Panel, Name=P%1, Parent=%2, ")
                    .arg(i)
                    .arg(i == 1 ? QStringLiteral("COM") : QStringLiteral("P%1").arg(i - 1)) +
                extra + QStringLiteral(";\r\n");
    if (end >= 0)
        memo += rest.mid(end + 1);
    return memo;
}

// What any description leaves in the model: places, sizes and fonts within their limits, and
// no container chain of shown panels deeper than the limit.
void checkLimits(const lists::DesignModel &m)
{
    check(m.form.width >= 0 && m.form.width <= lists::kLargestPlace);
    check(m.form.height >= 0 && m.form.height <= lists::kLargestPlace);
    check(m.form.font.size <= lists::kLargestFontSize);
    for (const lists::DesignControl &c : m.controls) {
        check(std::abs(c.left) <= lists::kLargestPlace && std::abs(c.top) <= lists::kLargestPlace);
        check(c.width >= 0 && c.width <= lists::kLargestPlace);
        check(c.height >= 0 && c.height <= lists::kLargestPlace);
        check(c.font.size <= lists::kLargestFontSize);
        for (int w : c.columnWidths)
            check(std::abs(w) <= lists::kLargestPlace);
        int depth = 0;
        for (const lists::DesignControl *in = m.control(c.container); in;
             in = m.control(in->container))
            check(++depth <= lists::kDeepestNesting);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString memo =
        size > 0 && data[0] == '#'
            ? recipe(data, size)
            : QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    lists::DesignModel first;
    first.build(memo);
    checkLimits(first);
    const bool hadForm = first.formRecord.Type == QLatin1String("FORM");
    const QString text = lists::WriteFormDescription(first);

    lists::DesignModel second;
    check(second.build(text).isEmpty() || !kept(first).empty());
    checkLimits(second);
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
