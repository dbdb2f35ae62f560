#include "lang/tables/base_table.h"

#include "lang/tables/base_field_values.h"
#include "lang/text_format.h"

#include "data/data_module.h"
#include "xbase/table.h"

#include <algorithm>
#include <stdexcept>

namespace lang {

namespace {

std::string utf8(std::string_view cp1251)
{
    return fromCp1251(cp1251).toStdString();
}

// Field names compare without regard to case, as the engine finds them.
bool sameLatinName(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
        return upper(x) == upper(y);
    });
}

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

} // namespace

BaseTable::BaseTable(data::TDMform &dm, data::TableObject &object) : dm_(dm), object_(object) {}

bool BaseTable::isPayMonthTable() const
{
    return &object_ == &dm_.TableZar;
}

QString BaseTable::displayName() const
{
    for (const data::TDbInfo &area : dm_.DbSet())
        if (area.Table == &object_)
            return area.FileName;
    for (size_t n = 0; n < dm_.JournalTables.size(); ++n)
        if (dm_.JournalTables[n].get() == &object_)
            return QStringLiteral("JUR%1").arg(n + 1);
    return object_.tableName().isEmpty() ? object_.objectName() : object_.tableName();
}

xbase::Table &BaseTable::open() const
{
    if (!object_.isOpen())
        fail(QStringLiteral("Таблица %1 не открыта").arg(displayName()));
    return *object_.get();
}

int BaseTable::fieldIndex(const xbase::Table &table, std::string_view field) const
{
    // A program reads fields by name on every pass; a Latin name is the same in both code
    // pages and needs no conversion.
    const bool latin = std::all_of(field.begin(), field.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const std::vector<xbase::FieldInfo> &fields = table.fields();
    if (latin) {
        // Several fields on every pass: each is looked for once, and its place is checked to
        // still bear its name.
        if (knownTable_ != &table || knownLayout_ != fields.data()) {
            known_.clear();
            knownTable_ = &table;
            knownLayout_ = fields.data();
        }
        for (const KnownField &k : known_)
            if (k.name == field && size_t(k.index) < fields.size() &&
                sameLatinName(fields[size_t(k.index)].name, field))
                return k.index;
    }
    const int i = latin ? table.fieldIndex(field) : table.fieldIndex(utf8(field));
    if (i < 0)
        fail(QStringLiteral("В таблице %1 нет поля %2").arg(displayName(), fromCp1251(field)));
    if (latin && known_.size() < 64)
        known_.push_back({std::string(field), i});
    return i;
}

Value BaseTable::readField(std::string_view field)
{
    const xbase::Table &t = open();
    return ReadFieldValue(t, fieldIndex(t, field));
}

// The record is edited, the field set and the record posted at once; a value that does not fit
// leaves the record as it was.
void BaseTable::writeField(std::string_view field, const Value &value)
{
    xbase::Table &t = open();
    const int i = fieldIndex(t, field);
    const bool startsEdit = t.state() == xbase::Table::State::Browse;
    if (startsEdit)
        t.edit();
    try {
        WriteFieldValue(t, i, value);
        t.post();
    } catch (...) {
        if (startsEdit && t.state() != xbase::Table::State::Browse)
            t.cancel();
        throw;
    }
}

bool BaseTable::eof()
{
    return open().eof();
}

bool BaseTable::bof()
{
    return open().bof();
}

void BaseTable::skip(int32_t n)
{
    open().skip(n);
}

void BaseTable::goTop()
{
    open().goTop();
}

void BaseTable::goBottom()
{
    open().goBottom();
}

void BaseTable::goTo(int32_t recNo)
{
    // A number below 1 names no record: the cursor ends up at the end, as for one past the last.
    open().goTo(uint32_t(std::max<int32_t>(recNo, 0)));
}

int32_t BaseTable::recNo()
{
    return int32_t(open().recno());
}

int32_t BaseTable::recCount()
{
    return int32_t(open().recCount());
}

int32_t BaseTable::appendBlank()
{
    xbase::Table &t = open();
    const uint32_t recno = t.append();
    t.post();
    return int32_t(recno);
}

// The switches are passed with the seek itself, never set on the engine: another routine that
// relies on soft seek or exact comparison finds them as it left them.
bool BaseTable::seek(std::string_view key, std::string_view tag)
{
    xbase::Table &t = open();
    if (!tag.empty())
        dm_.SetOrder(object_, QString::fromLatin1(tag.data(), qsizetype(tag.size())));
    xbase::SeekOptions options;
    options.soft = false;
    options.exact = false;
    return t.seek(utf8(key), options);
}

} // namespace lang
