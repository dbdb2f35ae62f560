#include "lang/tables/base_table_tools.h"

#include "lang/lang_error.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace lang::base {

data::TDMform &dataModule()
{
    if (!data::DMform)
        throw ERunError(QStringLiteral("База данных не открыта"));
    return *data::DMform;
}

xbase::Table *openInOrder(data::TableObject &object, const char *tag)
{
    if (!object.isOpen() || !*tag)
        return nullptr;
    const std::string order = object->order();
    const size_t n = std::strlen(tag);
    if (order.size() != n)
        return nullptr;
    // Tag names are ASCII; the callers mostly write them as they are stored.
    if (std::memcmp(order.data(), tag, n) == 0)
        return object.get();
    for (size_t i = 0; i < n; ++i) {
        char a = order[i], b = tag[i];
        if (a >= 'a' && a <= 'z')
            a = char(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = char(b - 'a' + 'A');
        if (a != b)
            return nullptr;
    }
    return object.get();
}

xbase::Table &openTable(data::TDMform &dm, data::TableObject &object, const QString &folder,
                        const QString &name, const char *tag)
{
    if (xbase::Table *t = openInOrder(object, tag))
        return *t;
    data::OpenRequest request;
    request.folder = folder;
    request.name = name;
    request.tag = QString::fromLatin1(tag);
    const data::OpenResult r = dm.OpenApDBF(object, request);
    if (!r.ok() || !object.isOpen())
        throw ERunError(r.message.isEmpty() ? QStringLiteral("Не нахожу файл ") + name : r.message);
    if (!r.tagFound)
        throw ERunError(QStringLiteral("В индексе таблицы %1 нет тега %2").arg(name, request.tag));
    return *object.get();
}

int fieldOf(const xbase::Table &t, const char *name)
{
    const int i = t.fieldIndex(name);
    if (i < 0)
        throw ERunError(QStringLiteral("В таблице %1 нет поля %2")
                            .arg(QString::fromStdString(t.path()), QString::fromLatin1(name)));
    return i;
}

std::string strN(qint64 n, int width)
{
    // Every sum of a calculation builds the employee's key: no detour through QString.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    const size_t length = size_t(end - digits);
    std::string text(width > 0 && size_t(width) > length ? size_t(width) - length : 0, ' ');
    text.append(digits, length);
    return text;
}

std::string employeeKey(data::TDMform &dm)
{
    if (!dm.TableSR.isOpen() || dm.TableSR->eof())
        return strN(0, 6);
    const xbase::Table &sr = *dm.TableSR.get();
    const int tn = fieldOf(sr, "TN");
    // Every sum of a calculation asks for it: the key is made again only when the field's
    // bytes are not those it was made of.
    static std::string bytes, key;
    static char type = 0;
    const std::string_view now = sr.rawField(tn);
    const char nowType = sr.fields()[size_t(tn)].type;
    if (key.empty() || now != bytes || nowType != type) {
        key = strN(qint64(std::llround(sr.number(tn))), 6);
        bytes.assign(now);
        type = nowType;
    }
    return key;
}

} // namespace lang::base
