#include "reports/definitions/report_kinds.h"

#include "reports/definitions/definition_record.h"

#include "data/data_module.h"
#include "data/record_services.h"
#include "data/table_fields.h"

#include <array>

namespace reports {

namespace {

struct KindRow
{
    ReportKind kind;
    const char *code;
    int listPosition; // in the editor's "Тип" list; -1 none
};

constexpr std::array<KindRow, 8> kKinds{{
    {ReportKind::SR, "SR", 0},
    {ReportKind::DOC, "DOC", 1},
    {ReportKind::RAS, "RAS", 2},
    {ReportKind::SUM, "SUM", 3},
    {ReportKind::SRS, "SRS", 4},
    {ReportKind::GRU, "GRU", 5},
    {ReportKind::SPI, "SPI", 7},
    {ReportKind::III, "III", -1},
}};

} // namespace

bool IsAlgorithm(const ReportDefinition &def)
{
    return def.ID.trimmed() == kFamilyAlgorithm;
}

ReportKind KindOf(const QString &code)
{
    const QString c = code.trimmed();
    for (const KindRow &k : kKinds)
        if (c == QLatin1String(k.code))
            return k.kind;
    return ReportKind::Unknown;
}

QString KindCode(ReportKind kind)
{
    for (const KindRow &k : kKinds)
        if (k.kind == kind)
            return QLatin1String(k.code);
    return {};
}

int RetNumOt(const QString &code)
{
    const ReportKind kind = KindOf(code);
    return int(kind) <= int(ReportKind::SRS) ? int(kind) : 0;
}

QString RetIdOt(int number)
{
    return number >= 0 && number <= int(ReportKind::SRS) ? KindCode(ReportKind(number)) : QString();
}

bool IsSeparator(const ReportDefinition &def)
{
    return def.NAMEOT.trimmed() == QLatin1String("-");
}

const QStringList &KindListEntries()
{
    static const QStringList entries{
        QStringLiteral("Список работников"),    QStringLiteral("Текстовый бланк"),
        QStringLiteral("Расчетная ведомость"),  QStringLiteral("Свод данных"),
        QStringLiteral("Список расчетов"),      QStringLiteral("Группа"),
        QStringLiteral("Разделительная линия"), QStringLiteral("Произвольный список"),
    };
    return entries;
}

int KindListPosition(const ReportDefinition &def)
{
    if (IsSeparator(def))
        return kSeparatorListPosition;
    const ReportKind kind = KindOf(def.ID_OT);
    for (const KindRow &k : kKinds)
        if (k.kind == kind)
            return k.listPosition;
    return -1;
}

bool KindAllowed(const QString &family, const QString &kind)
{
    if (family.trimmed() != kFamilyAlgorithm)
        return true;
    const ReportKind k = KindOf(kind);
    return k == ReportKind::SR || k == ReportKind::DOC;
}

QString KindRefusal(const ReportDefinition &def)
{
    return KindAllowed(def.ID, def.ID_OT) ? QString()
                                          : QStringLiteral("Для алгоритма не указан тип отчета");
}

QString OrderDocumentId(const QString &orderKind)
{
    return orderKind.trimmed().left(7) + QStringLiteral("_СП");
}

QString SystemIdKey(const QString &id)
{
    // As the data module's look-up compares them.
    return id.trimmed().toUpper();
}

bool HasSystemId(const ReportDefinition &def, const QString &id)
{
    return SystemIdKey(def.ID_SYSTEM) == SystemIdKey(id);
}

int FindDefinition(data::TDMform &dm, const QString &id)
{
    return data::FindOt(dm, id);
}

int FindStandardStatement(data::TDMform &dm)
{
    if (!data::detail::openBase(dm, dm.TableOt, "MASSOT", "ot1"))
        return 0;
    try {
        xbase::Table &t = *dm.TableOt.get();
        const int typeOt = data::detail::fieldOf(t, "TYPEOT");
        for (t.goTop(); !t.eof(); t.skip())
            if (t.number(typeOt) == 1)
                return int(t.recno());
    } catch (const std::exception &e) {
        data::detail::reportError(dm, e);
        return 0;
    }
    dm.messenger().ErrorBox(nullptr, QStringLiteral("Не нахожу \"Расчетную ведомость\""));
    return 0;
}

QString DeletionRefusal(const ReportDefinition &def, bool groupHasMembers)
{
    if (HasSystemId(def, kMainCalculationId))
        return QStringLiteral("Нельзя удалять основной расчет зарплаты");
    if (HasSystemId(def, kMonthClosingId))
        return QStringLiteral("Нельзя удалять процедуру завершения месяца");
    if (KindOf(def.ID_OT) == ReportKind::GRU && groupHasMembers)
        return QStringLiteral("Нельзя удалять группу, если она не пустая!!!");
    return {};
}

} // namespace reports
