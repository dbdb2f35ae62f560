#include "data/list_layout.h"

#include "common/codepage_text.h"
#include "common/key_value.h"
#include "common/numbers.h"
#include "common/text_routines.h"
#include "data/stored_values.h"

namespace data {

using detail::ClampToInt;
using detail::NthValue;

namespace {

const xbase::FieldInfo *findField(const std::vector<xbase::FieldInfo> &fields, const QString &name)
{
    const std::string wanted = common::LatinUpperCase(name).toStdString();
    for (const xbase::FieldInfo &f : fields)
        if (f.name == wanted)
            return &f;
    return nullptr;
}

} // namespace

QString ListLayoutKey(const QString &kind, const QString &subKind)
{
    return common::AnsiUpperCase(subKind.trimmed().isEmpty() ? kind.trimmed() : subKind.trimmed());
}

std::vector<ListColumn> ReadListLayout(const QString &memo,
                                       const std::vector<xbase::FieldInfo> &fields,
                                       const QString &kind, const QString &layoutKey)
{
    std::vector<ListColumn> columns;
    for (const QString &line : common::KeyValueLines(memo)) {
        const QHash<QString, QStringList> v = common::KeyValuesByKey(line);
        const QString name = NthValue(v, "NAME").trimmed();
        const xbase::FieldInfo *field = name.isEmpty() ? nullptr : findField(fields, name);
        if (!field)
            continue;
        ListColumn c;
        c.kind = kind;
        c.layoutKey = layoutKey;
        c.name = QString::fromStdString(field->name);
        c.caption = NthValue(v, "CAPTION").trimmed();
        c.fieldType = QChar::fromLatin1(field->type);
        c.sprav = NthValue(v, "SPRAV");
        c.width = ClampToInt(common::TextToInt(NthValue(v, "WIDTH")));
        c.length = field->length;
        c.decimals = field->decimals;
        c.readOnly = common::TextToBool(NthValue(v, "READONLY"));
        c.fixed = common::TextToBool(NthValue(v, "FIXED"));
        c.useSprav = common::TextToBool(NthValue(v, "USESPRAV"));
        columns.push_back(std::move(c));
    }
    return columns;
}

QString WriteListLayout(const std::vector<ListColumn> &columns)
{
    QString memo;
    for (const ListColumn &c : columns) {
        common::KeyValueWriter w;
        w.addQuoted(QStringLiteral("Name"), c.name)
            .addQuoted(QStringLiteral("Caption"), c.caption)
            .add(QStringLiteral("Width"), QString::number(c.width))
            .addQuoted(QStringLiteral("Sprav"), c.sprav)
            .addBool(QStringLiteral("UseSprav"), c.useSprav)
            .addBool(QStringLiteral("ReadOnly"), c.readOnly)
            .addBool(QStringLiteral("Fixed"), c.fixed);
        memo += w.line() + QStringLiteral("\r\n");
    }
    return memo;
}

} // namespace data
