// Display texts of list cells and the look-up they read names from.
#include "data/display_texts.h"

#include "data/lookups.h"
#include "data/table_fields.h"

#include "common/dates.h"
#include "common/numbers.h"

namespace data {

using namespace detail;

TableDisplayLookup::TableDisplayLookup(TDMform &dm)
    : dm_(dm), vop_(std::make_unique<TableObject>(QStringLiteral("DisplayVop"))),
      one_(std::make_unique<TableObject>(QStringLiteral("DisplayOne")))
{
    openBase(dm_, *vop_, "SPRVOP", "SVOP_1");
    openBase(dm_, *one_, "SPRONE", "ONE_1");
}

TableDisplayLookup::~TableDisplayLookup()
{
    dm_.CloseTable(*vop_);
    dm_.CloseTable(*one_);
}

bool TableDisplayLookup::hasBooks() const
{
    return one_->isOpen();
}

std::optional<VopEntry> TableDisplayLookup::vop(int code) const
{
    if (!vop_->isOpen())
        return std::nullopt;
    try {
        xbase::Table &t = *vop_->get();
        if (!seekKey(t, str(code, 3), seekExact(false)))
            return std::nullopt;
        return VopEntry{trimmedTextOf(t, "NAMEO"), logicalOf(t, "PVP")};
    } catch (const std::exception &) {
        return std::nullopt; // painting shows no message; the cell stays without a name
    }
}

std::optional<QString> TableDisplayLookup::nameAt(const char *tag, const QString &key) const
{
    if (!one_->isOpen())
        return std::nullopt;
    try {
        xbase::Table &t = *one_->get();
        // Never sought in record order: the cell would show no name for a row that is there.
        // The cursor is this look-up's own, so its order changes only here; setting the same
        // order again would read the index's tag list under a lock for every name.
        if ((t.order() != tag && !t.setOrder(tag)) || !seekKey(t, key, seekExact(true)))
            return std::nullopt;
        return trimmedTextOf(t, "NAME");
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<QString> TableDisplayLookup::bookName(const QString &book, qint64 code) const
{
    return nameAt("ONE_1", padR(book, 15) + str(code, 10));
}

std::optional<QString> TableDisplayLookup::bookNameByCode(const QString &book,
                                                          const QString &code) const
{
    return nameAt("ONE_2", padR(book, 15) + padR(code, 20));
}

QString TableGetKadrs(const QString &kind)
{
    return NameOrder(kind);
}

QString TableGetDate(const QDate &date)
{
    return common::DateToText(8, date);
}

QString TableGetMesText(const QString &month)
{
    if (month.trimmed().isEmpty())
        return {};
    return common::DateToText(8, common::KeyToDate(month, QStringLiteral("min")));
}

QString TableGetDateStr(const QString &month)
{
    if (month.trimmed().isEmpty())
        return {};
    return month.left(4) + QLatin1Char('.') + month.mid(4, 2);
}

QString TableGetText(bool value)
{
    return value ? QStringLiteral("X") : QString();
}

QString GetText(qint64 value)
{
    return value == 1 ? QStringLiteral("X") : QString();
}

QString TableGetVop(std::optional<qint64> vop, const DisplayLookup &lookup)
{
    if (!vop)
        return {};
    const QString number = QString::number(*vop);
    if (*vop == 0)
        return number;
    const std::optional<VopEntry> entry = lookup.vop(int(*vop));
    if (!entry)
        return number;
    return (entry->accrual ? QLatin1Char('+') : QLatin1Char('-')) + number;
}

QString GetVopText(const QString &vopText, const DisplayLookup &lookup)
{
    if (vopText.trimmed().isEmpty())
        return {};
    const std::optional<VopEntry> entry = lookup.vop(int(common::TextToInt(vopText)));
    return entry ? entry->name : QString();
}

QString TableGetSprav(const QString &fieldName, qint64 code, const DisplayLookup &lookup)
{
    if (code == 0)
        return {};
    return lookup.bookName(fieldName, code).value_or(QString());
}

QString TableGetSpravC(const QString &fieldName, const QString &code, const DisplayLookup &lookup)
{
    if (code.trimmed().isEmpty())
        return {};
    return lookup.bookNameByCode(fieldName, code).value_or(QString());
}

QString TableGetSpravM(const QString &fieldName, qint64 code, const QString &fieldBookMap,
                       const DisplayLookup &lookup)
{
    if (!lookup.hasBooks())
        return {};
    return TableGetSprav(ChangeSubstr(fieldName, fieldBookMap), code, lookup);
}

QString TableGetSpravM(const QString &fieldName, const QString &code, const QString &fieldBookMap,
                       const DisplayLookup &lookup)
{
    if (!lookup.hasBooks())
        return {};
    return TableGetSpravC(ChangeSubstr(fieldName, fieldBookMap), code, lookup);
}

} // namespace data
