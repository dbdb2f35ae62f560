// Any text read as a form description by both readers, the record window's and the form
// designer's: neither fails, both see the same elements and scripts (the designer only
// upper-cases more and keeps what it does not know), and every edit mask in it converts.
#include "lists/forms/form_description.h"
#include "lists/record/edit_mask.h"

#include "common/codepage_text.h"

#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void compare(const lists::TObjInfo &w, const lists::TObjInfo &d)
{
    check(w.Type == d.Type);
    check(common::AnsiUpperCase(w.Name) == d.Name);
    check(common::AnsiUpperCase(w.Parent) == d.Parent);
    check(w.Caption == d.Caption && w.Init == d.Init && w.Kladr == d.Kladr);
    check(w.Top == d.Top && w.Left == d.Left && w.Height == d.Height && w.Width == d.Width);
    check(w.Color == d.Color && w.ColorText == d.ColorText && w.ReadOnly == d.ReadOnly);
    check(w.Hint == d.Hint || (w.Hint == QLatin1String("EditHint") && d.Hint.isEmpty()));
    check(w.OtherPairs.empty());
    // The two join script lines differently: the same lines either way.
    QString joined = w.Script;
    if (joined.startsWith(QStringLiteral("\r\n")))
        joined = joined.mid(2) + QStringLiteral("\r\n");
    check(joined == d.Script);
}

void editMask(const QString &stored)
{
    const lists::QtEditMask m = lists::ConvertEditMask(stored);
    check(m.ok != m.inputMask.isEmpty());
    if (m.ok)
        check(m.inputMask.endsWith(QLatin1Char(';') + QString(m.blank)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString memo = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const lists::FormDescription w =
        lists::ReadFormDescription(memo, lists::FormReader::RecordWindow);
    const lists::FormDescription d = lists::ReadFormDescription(memo, lists::FormReader::Designer);
    check(w.elements.size() == d.elements.size());
    check(w.leadingScript.isEmpty());
    for (size_t i = 0; i < w.elements.size(); ++i) {
        compare(w.elements[i], d.elements[i]);
        editMask(w.elements[i].EditMask);
    }
    editMask(memo.left(64));
    return 0;
}
