// Named list filters.
#include "data/list_filters.h"

#include "data/table_fields.h"

namespace data {

using namespace detail;

namespace {

// The kind as it stands in the key: padded to the width of SELECT.ID, so that one kind is not
// the start of another.
std::string kindKey(const xbase::Table &t, const QString &kind)
{
    const int width = t.fields()[size_t(fieldOf(t, "ID"))].length;
    return padR(kind, width).toStdString();
}

xbase::Table *openSelect(TDMform &dm)
{
    if (!openBase(dm, dm.TableSelect, "SELECT", "Sel1"))
        return nullptr;
    return dm.TableSelect.get();
}

} // namespace

QStringList AddFilter(TDMform &dm, const QString &kind, const QString &flagField)
{
    xbase::Table *t = openSelect(dm);
    if (!t)
        return {};
    QStringList names;
    try {
        const std::string key = kindKey(*t, kind);
        const int flag = flagField.isEmpty() ? -1 : fieldOf(*t, flagField.toLatin1().constData());
        t->setScope(key, key);
        for (t->goTop(); !t->eof(); t->skip()) {
            if (trimmedTextOf(*t, "EVAL").isEmpty() || (flag >= 0 && !t->logical(flag)))
                continue;
            names << trimmedTextOf(*t, "NAME");
        }
    } catch (const std::exception &e) {
        dm.messenger().ErrorBox(nullptr, errorText(e));
        names.clear();
    }
    t->clearScope();
    return names;
}

QString GetFilter(TDMform &dm, const QString &lowKind, const QString &highKind,
                  const QStringList &checkedNames)
{
    xbase::Table *t = openSelect(dm);
    if (!t)
        return {};
    QString condition, names;
    try {
        t->setScope(kindKey(*t, lowKind), kindKey(*t, highKind));
        for (const QString &wanted : checkedNames) {
            for (t->goTop(); !t->eof(); t->skip()) {
                if (trimmedTextOf(*t, "NAME") != wanted)
                    continue;
                if (!condition.isEmpty()) {
                    condition += QStringLiteral(" and ");
                    names += QLatin1Char('+');
                }
                condition += QLatin1Char('(') + trimmedTextOf(*t, "EVAL") + QLatin1Char(')');
                names += wanted;
                break;
            }
        }
    } catch (const std::exception &e) {
        dm.messenger().ErrorBox(nullptr, errorText(e));
        condition.clear();
        names.clear();
    }
    t->clearScope();
    return condition + QLatin1Char('\r') + names;
}

std::vector<MenuFilter> MenuFilters(TDMform &dm, const QString &kind)
{
    ScratchTable t(dm, "SELECT", "Sel1");
    if (!t.isOpen())
        return {};
    std::vector<MenuFilter> filters;
    try {
        const std::string key = kindKey(*t, kind);
        t->setScope(key, key);
        for (t->goTop(); !t->eof(); t->skip())
            if (logicalOf(*t, "FFIL"))
                filters.push_back({t->recno(), trimmedTextOf(*t, "NAME"), int(intOf(*t, "FLAG"))});
    } catch (const std::exception &e) {
        reportError(dm, e);
        filters.clear();
    }
    return filters;
}

std::optional<QString> FilterCondition(TDMform &dm, uint32_t recNo)
{
    ScratchTable t(dm, "SELECT", "");
    if (!t.isOpen())
        return std::nullopt;
    try {
        t->goTo(recNo);
        if (recNo == 0 || t->eof())
            throw xbase::Error(
                xbase::ErrorCode::NotPositioned,
                QStringLiteral("В таблице SELECT нет записи %1").arg(recNo).toStdString(),
                t->path());
        return trimmedTextOf(*t, "EVAL");
    } catch (const std::exception &e) {
        reportError(dm, e);
        return std::nullopt;
    }
}

} // namespace data
