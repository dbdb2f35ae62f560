// Any memo text given to every reader of definition texts reads without a crash, and whatever
// was read, once written, reads back as the same entries: the writers' text is a fixed point
// (written again it gives the same text). The first byte picks how the rest becomes text: as
// UTF-8, or byte by byte in the Windows Cyrillic code page, so that every Cyrillic letter and
// control character comes up.
#include "reports/definitions/saved_parms.h"
#include "reports/definitions/text_formats.h"

#include "common/codepage_text.h"
#include "common/key_value.h"
#include "common/text_routines.h"

#include <cstdlib>

using namespace reports;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// What the column writer keeps of a column: numbers it writes only when above 0 (Align: 0 or
// more) come back as their empty values when they were below.
TInfoColumn asWritten(TInfoColumn c)
{
    if (c.Align < 0)
        c.Align = -1;
    for (int *n : {&c.VAlign, &c.NumberTable, &c.CountIn, &c.Object, &c.Number, &c.CutName,
                   &c.Result, &c.LenName, &c.LenSum, &c.LenVop, &c.Size})
        *n = std::max(*n, 0);
    return c;
}

void columns(const QString &text)
{
    const ColumnDefs read = LoadColumnDefs(text);
    const WrittenText written = SaveFields(read.columns);
    if (!written.ok())
        return;
    const ColumnDefs again = LoadColumnDefs(written.text);
    check(again.badNumbers.empty());
    check(again.columns.size() == read.columns.size());
    for (size_t i = 0; i < read.columns.size(); ++i)
        check(again.columns[i] == asWritten(read.columns[i]));
    check(SaveFields(again.columns).text == written.text);
}

void params(const QString &text)
{
    const ParamDefs read = LoadParamDefs(text);
    const WrittenText written = SaveParms(read.params);
    if (!written.ok())
        return;
    const ParamDefs again = LoadParamDefs(written.text);
    check(again.badNumbers.empty());
    check(again.params == read.params);
}

void masks(const QString &text)
{
    LoadMaskDefs(text, MaskMode::Run, QStringLiteral("RAS"));
    const InfoMask read = LoadMaskDefs(text, MaskMode::Plain, QStringLiteral("SR"));
    check(read.MaskInfo == read.MaskMain);
    const WrittenText written = SaveMask(read, QString());
    if (!written.ok())
        return;
    check(LoadMaskDefs(written.text, MaskMode::Plain, QStringLiteral("SR")) == read);
}

void conditions(const QString &text)
{
    LoadConditions(text, ConditionMode::Run);
    const Conditions read = LoadConditions(text, ConditionMode::Edit);
    const WrittenText written = ConditionText(read);
    if (!written.ok())
        return;
    check(LoadConditions(written.text, ConditionMode::Edit) == read);
}

void refDocs(const QString &text)
{
    const std::vector<RefDoc> read = LoadRefDocs(text);
    const WrittenText written = RefDocText(read);
    if (!written.ok())
        return;
    check(LoadRefDocs(written.text) == read);
}

// The values of the first few names (each looked up through the whole text).
void savedParms(const QString &text)
{
    std::vector<SavedParm> parms;
    for (const QString &line : SplitMemoLines(text).mid(0, 16)) {
        const QString name = common::TrimText(common::GetKeyValue(line, QStringLiteral("Name")));
        parms.push_back({name, SavedParmValue(text, name)});
    }
    const WrittenText written = SavedParmsText(parms);
    if (!written.ok())
        return;
    for (const SavedParm &p : parms)
        check(SavedParmValue(written.text, p.name) == p.value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const char *bytes = reinterpret_cast<const char *>(data) + 1;
    const qsizetype length = qsizetype(size - 1);
    const QString text = data[0] & 1 ? common::FromCp1251(QByteArrayView(bytes, length))
                                     : QString::fromUtf8(bytes, length);
    columns(text);
    params(text);
    masks(text);
    conditions(text);
    refDocs(text);
    savedParms(text);
    return 0;
}
