#include "reports/definitions/definition_texts.h"

#include "reports/definitions/definition_record.h"
#include "reports/definitions/report_kinds.h"

#include "common/messenger.h"

namespace reports {

namespace {

// How the message names a memo: its page in the editor and the field.
QString memoCaption(const QString &memo)
{
    if (memo == QLatin1String("REC"))
        return QStringLiteral("«Реквизиты» (REC)");
    if (memo == QLatin1String("SUM"))
        return QStringLiteral("«Суммирование» (SUM)");
    return QStringLiteral("«Параметры» (PARM)");
}

void collect(std::vector<MemoBadNumber> &to, const QString &memo,
             const std::vector<BadNumber> &from)
{
    for (const BadNumber &b : from)
        to.push_back({memo, b});
}

// Lists longer than this end with a count of the rest: the message must fit the screen.
constexpr size_t kListedBadNumbers = 10;

} // namespace

DefinitionTexts ReadDefinitionTexts(const ReportDefinition &def, MaskMode maskMode,
                                    ConditionMode conditionMode,
                                    std::vector<MemoBadNumber> &badNumbers)
{
    DefinitionTexts texts;
    ColumnDefs columns = LoadColumnDefs(def.REC);
    texts.columns = std::move(columns.columns);
    texts.headingGroups = columns.headingGroups;
    collect(badNumbers, QStringLiteral("REC"), columns.badNumbers);
    ColumnDefs sums = LoadColumnDefs(def.SUM);
    texts.sums = std::move(sums.columns);
    collect(badNumbers, QStringLiteral("SUM"), sums.badNumbers);
    ParamDefs params = LoadParamDefs(def.PARM);
    texts.params = std::move(params.params);
    collect(badNumbers, QStringLiteral("PARM"), params.badNumbers);
    texts.masks = LoadMaskDefs(def.ZAG, maskMode, def.ID_OT);
    texts.conditions = LoadConditions(def.USLOT, conditionMode);
    texts.refDocs = LoadRefDocs(def.INFO);
    return texts;
}

DefinitionTexts ReadDefinitionTexts(const ReportDefinition &def, MaskMode maskMode,
                                    ConditionMode conditionMode, common::Messenger &messenger)
{
    std::vector<MemoBadNumber> bad;
    DefinitionTexts texts = ReadDefinitionTexts(def, maskMode, conditionMode, bad);
    if (!bad.empty())
        messenger.WarningBox(nullptr, BadNumbersMessage(def, bad));
    return texts;
}

QString BadNumbersMessage(const ReportDefinition &def, const std::vector<MemoBadNumber> &bad)
{
    if (bad.empty())
        return {};
    QString text =
        QStringLiteral("В описании %1 «%2» (№ %3) не целые числа, вместо них взят 0:")
            .arg(IsAlgorithm(def) ? QStringLiteral("алгоритма") : QStringLiteral("отчета"),
                 def.NAMEOT)
            .arg(def.NO_OT);
    for (size_t i = 0; i < bad.size() && i < kListedBadNumbers; ++i) {
        const MemoBadNumber &m = bad[i];
        const QString what =
            m.memo == QLatin1String("PARM") ? QStringLiteral("параметр") : QStringLiteral("строка");
        text += QStringLiteral("\n%1, %2 %3%4: %5=«%6»")
                    .arg(memoCaption(m.memo), what)
                    .arg(m.bad.entry)
                    .arg(m.bad.entryName.trimmed().isEmpty()
                             ? QString()
                             : QStringLiteral(" «%1»").arg(m.bad.entryName.trimmed()),
                         m.bad.key, m.bad.value);
    }
    if (bad.size() > kListedBadNumbers)
        text += QStringLiteral("\n... и еще %1").arg(bad.size() - kListedBadNumbers);
    return text + QStringLiteral("\nИсправьте эти значения в описании.");
}

WrittenText PutDefinitionTexts(ReportDefinition &def, const DefinitionTexts &texts,
                               const QString &baseFolder)
{
    const WrittenText parts[] = {
        SaveFields(texts.columns),       SaveFields(texts.sums),
        SaveParms(texts.params),         SaveMask(texts.masks, baseFolder),
        ConditionText(texts.conditions), RefDocText(texts.refDocs),
    };
    for (const WrittenText &part : parts)
        if (!part.ok())
            return part;
    def.REC = parts[0].text;
    def.SUM = parts[1].text;
    def.PARM = parts[2].text;
    def.ZAG = parts[3].text;
    def.USLOT = parts[4].text;
    def.INFO = parts[5].text;
    return {};
}

} // namespace reports
