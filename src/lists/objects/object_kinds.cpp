/*
 * Answers from fixed lists what the object editor has to know about a kind: its database table,
 * its pages and its reserved field names. The results depend only on the kind, the sub-kind and
 * the catalogue row passed in. For the table and the reserved names a kind listed by name is
 * matched first, and the journal test decides only for the rest; for the pages the catalogue type
 * comes first.
 */
#include "lists/objects/object_kinds.h"

#include "lists/model/list_source.h"

#include <map>

namespace lists {

namespace {

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

const QStringList &commonReserved()
{
    static const QStringList names{"COD", "NAME", "MYLABEL", "IS_FOLDER", "PARENT"};
    return names;
}

// Puts the common names first and adds each own name once, so a list may repeat a common name:
// COD, NAME, PARENT and IS_FOLDER in the employee list add nothing.
QStringList withCommon(const QStringList &own)
{
    QStringList all = commonReserved();
    for (const QString &name : own)
        if (!all.contains(name))
            all.append(name);
    return all;
}

} // namespace

std::optional<ObjectTable> ObjectTableOf(const QString &kind, const QString &subKind,
                                         const CatalogueEntry &entry)
{
    // The titles are narrow literals and are decoded as UTF-8 before they are quoted.
    const auto book = [](const char *title) {
        return QStringLiteral("Справочник ") + quoted(QString::fromUtf8(title));
    };
    if (kind == QLatin1String("SR"))
        return ObjectTable{"SPRRAB", "SR_1", book("Сотрудники"), "sprrab"};
    if (kind == QLatin1String("PSR"))
        return ObjectTable{"SPRFL", "SR_1", book("Физические лица"), "sprfl"};
    if (kind == QLatin1String("VOP"))
        return ObjectTable{"SPRVOP", "SVOP_1", book("Виды оплат"), "sprvop"};
    if (kind == QLatin1String("PRM"))
        return ObjectTable{"PARM", "Parm1", book("Параметры организации"), "parm"};
    if (kind == QLatin1String("ARC"))
        return ObjectTable{
            "ARCHIV", "ARC_1",
            QStringLiteral("Документ ") + quoted(QStringLiteral("Архив сотрудников")), "archiv"};
    if (kind == QLatin1String("KADRS"))
        return ObjectTable{
            "KADRS", {}, QStringLiteral("Кадровые приказы ") + quoted(subKind), "kadrs"};
    // Reached only when the kind matched none of the names above. A journal with num 3 gives JUR3
    // as table and file name, no tag, and the catalogue name in the caption.
    if (entry.type == QLatin1String("JUR")) {
        const QString name = QStringLiteral("JUR") + QString::number(entry.num);
        return ObjectTable{name, {}, QStringLiteral("Журнал ") + quoted(entry.name), name};
    }
    return std::nullopt;
}

EditorPages PagesOf(const QString &kind, const CatalogueEntry &entry)
{
    EditorPages p;
    // The catalogue type wins over the kind: an enumeration gets the parameters page and neither
    // of the other two.
    if (entry.type == QLatin1String("ENU")) {
        p.parameters = true;
        return p;
    }
    p.structure = kind != QLatin1String("PSR");
    p.form = kind != QLatin1String("ARC");
    return p;
}

const QStringList &ReservedFieldNames(const QString &kind)
{
    // The lists are function statics, so the references returned stay valid until the program
    // ends; employee and persons have to stand before byKind, which copies them.
    static const QStringList employee = withCommon(
        {"LS", "DAT", "FAM", "IMIA", "OTCH", "ADDRES", "KVAR", "S2", "S3", "KOL", "NAME", "COD",
         "CODC", "ULIC", "DOMC", "SOCR", "REGION", "RAYON", "LOCALITY", "DUPC", "UCHAC", "ORG",
         "LG", "LGJ", "PARENT", "NUMP", "DATP", "YES_RAS", "NO_RAS", "IS_FOLDER", "SALDO",
         // read by the index tags and the program by name
         "TN", "NC", "DOLJ", "LABEL", "INDEKSR", "INDEKSF"});
    static const QStringList persons =
        withCommon({"TN", "NC", "DOLJ", "LABEL", "INDEKSR", "INDEKSF"});
    static const std::map<QString, QStringList> byKind{
        {"SR", employee},
        {"SDM", employee},
        {"JIL", employee},
        {"PSR", persons},
        {"VOP", withCommon({"VOP", "NAMEO", "PVP"})},
        {"PRM", withCommon({"DTTAR", "SHORT_NAME", "FULL_NAME1", "FULL_NAME2", "BANK", "RS"})},
        {"ARC", withCommon({"TN", "MES", "FAM", "IMIA", "OTCH"})},
        {"KADRS", withCommon({"ID", "NUMP", "DATP", "TN", "FIO", "TYPEPR", "PARENT", "NC1", "DOLJ1",
                              "NC2", "DOLJ2", "DAYOTP", "DAT1", "DAT2", "KOLS", "MSG", "AUTHOR"})},
    };
    static const QStringList journal = withCommon({"TN", "FIO"});
    const auto it = byKind.find(kind);
    if (it != byKind.end())
        return it->second;
    return IsJournalKind(kind) ? journal : commonReserved();
}

bool IsReservedField(const QString &kind, const QString &name)
{
    return ReservedFieldNames(kind).contains(name.trimmed());
}

} // namespace lists
