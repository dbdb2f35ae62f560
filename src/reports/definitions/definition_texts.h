// All texts of one definition at once: read from its memos for a run or for the editor, and
// written back into them. Reading tells the user once, in one message, about every number the
// texts hold that is not a whole number (read as 0), naming the definition, the memo, the entry
// and the key; the operation goes on.
#pragma once

#include "reports/definitions/text_entries.h"
#include "reports/definitions/text_formats.h"

#include <vector>

namespace common {
class Messenger;
}

namespace reports {

struct ReportDefinition;

struct DefinitionTexts
{
    std::vector<TInfoColumn> columns; // REC
    bool headingGroups = false;       // some column of REC has a Group pair
    std::vector<TInfoColumn> sums;    // SUM
    std::vector<InfoParm> params;     // PARM
    InfoMask masks;                   // ZAG
    Conditions conditions;            // USLOT
    std::vector<RefDoc> refDocs;      // INFO

    bool operator==(const DefinitionTexts &) const = default;
};

// A bad number and the memo it was met in.
struct MemoBadNumber
{
    QString memo; // "REC", "SUM" or "PARM"
    BadNumber bad;

    bool operator==(const MemoBadNumber &) const = default;
};

DefinitionTexts ReadDefinitionTexts(const ReportDefinition &def, MaskMode maskMode,
                                    ConditionMode conditionMode, common::Messenger &messenger);
// The same without telling anybody: the bad numbers are handed back.
DefinitionTexts ReadDefinitionTexts(const ReportDefinition &def, MaskMode maskMode,
                                    ConditionMode conditionMode,
                                    std::vector<MemoBadNumber> &badNumbers);
// The message about the bad numbers of a definition (empty when there are none).
QString BadNumbersMessage(const ReportDefinition &def, const std::vector<MemoBadNumber> &bad);

// Writes the texts into the memos REC, SUM, PARM, ZAG, USLOT and INFO of `def` (conditions in
// their editing form, template names made relative to `baseFolder`). Nothing is changed and
// the writer's reason is given back when a text cannot be written.
WrittenText PutDefinitionTexts(ReportDefinition &def, const DefinitionTexts &texts,
                               const QString &baseFolder);

} // namespace reports
