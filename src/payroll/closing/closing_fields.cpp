#include "payroll/closing/closing_fields.h"

#include "payroll/closing/closing_tables.h"

#include "data/data_module.h"
#include "xbase/error.h"
#include "xbase/table.h"

#include <algorithm>

namespace payroll {

namespace {

QString textOf(const xbase::Table &t, int field)
{
    return QString::fromStdString(t.text(field)).trimmed();
}

bool flagOf(const xbase::Table &t, int field)
{
    return field >= 0 && t.logical(field);
}

} // namespace

FlaggedFields ReadFlaggedFields(data::TDMform &dm)
{
    xbase::Table &t =
        OpenBaseTable(dm, dm.TableSRC, QStringLiteral("STRUC"), QStringLiteral("SRC_1"));
    const int name = RequiredField(t, "FIELD_NAME");
    const int type = RequiredField(t, "FIELD_TYPE");
    const int length = RequiredField(t, "FIELD_LEN");
    const int decimals = RequiredField(t, "FIELD_DEC");
    const int archiv = t.fieldIndex("ARCHIV");
    const int clear = t.fieldIndex("CLEAR");

    FlaggedFields out;
    // The dictionary's key is the kind padded to its field's width, then the field's number.
    const int kind = RequiredField(t, "FILE_COD");
    const std::string key =
        QStringLiteral("SR").leftJustified(t.fields()[size_t(kind)].length).toStdString();
    t.setScope(key, key);
    try {
        for (t.goTop(); !t.eof(); t.skip()) {
            DictionaryField f;
            f.name = textOf(t, name).toUpper();
            f.type = textOf(t, type).toUpper();
            f.length = int(t.number(length));
            f.decimals = int(t.number(decimals));
            if (f.name.isEmpty())
                continue;
            if (flagOf(t, archiv))
                out.archived.push_back(f);
            if (flagOf(t, clear))
                out.cleared.push_back(f);
        }
    } catch (...) {
        t.clearScope();
        throw;
    }
    t.clearScope();
    return out;
}

FieldCopy::FieldCopy(const xbase::Table &from, const xbase::Table &to,
                     const std::vector<std::string> &names)
{
    for (const std::string &n : names) {
        const int s = from.fieldIndex(n), t = to.fieldIndex(n);
        if (s >= 0 && t >= 0)
            add(from, to, s, t);
    }
}

FieldCopy FieldCopy::Shared(const xbase::Table &from, const xbase::Table &to,
                            const std::vector<std::string> &except)
{
    FieldCopy copy;
    for (size_t s = 0; s < from.fields().size(); ++s) {
        const std::string &n = from.fields()[s].name;
        if (std::find(except.begin(), except.end(), n) != except.end())
            continue;
        if (const int t = to.fieldIndex(n); t >= 0)
            copy.add(from, to, int(s), t);
    }
    return copy;
}

void FieldCopy::add(const xbase::Table &from, const xbase::Table &to, int source, int target)
{
    const xbase::FieldInfo &a = from.fields()[size_t(source)];
    const xbase::FieldInfo &b = to.fields()[size_t(target)];
    // A memo is a reference into the table's own memo file: it is always copied as its text.
    const bool raw = a.type == b.type && a.length == b.length && a.decimals == b.decimals &&
                     a.type != 'M' && a.type != 'G' &&
                     (a.type != 'C' || from.codePage() == to.codePage());
    fields_.push_back({source, target, raw, b.type});
}

void FieldCopy::apply(const xbase::Table &from, xbase::Table &to) const
{
    for (const Pair &p : fields_) {
        if (p.raw) {
            to.setRaw(p.target, from.rawField(p.source));
            continue;
        }
        switch (p.type) {
        case 'N':
        case 'F':
            to.setNumber(p.target, from.number(p.source));
            break;
        case 'D':
            to.setDate(p.target, from.date(p.source));
            break;
        case 'L':
            to.setLogical(p.target, from.logical(p.source));
            break;
        default:
            to.setText(p.target, from.text(p.source));
            break;
        }
    }
}

void ClearField(xbase::Table &table, int field)
{
    switch (table.fields()[size_t(field)].type) {
    case 'N':
    case 'F':
        table.setNumber(field, 0);
        break;
    case 'D':
        table.setDate(field, 0);
        break;
    case 'L':
        table.setLogical(field, false);
        break;
    default:
        table.setText(field, "");
        break;
    }
}

} // namespace payroll
