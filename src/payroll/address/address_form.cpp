/*
 * Turns the typed parts of an address into classifier codes, and uses those codes to narrow the
 * look-up lists and the name completion of the lower levels. Open comes first and succeeds only
 * with all five tables open. BuildAddressCode then keeps the codes in code_ and leaves the lower
 * tables scoped to them. Rows reads through those scopes, and CompleteName seeks with prefixes
 * made from the same code_, so BuildAddressCode has to run again whenever a higher part changes.
 * The methods share each table's record position, and none counts on where another left it.
 */
#include "payroll/address/address_form.h"

#include "common/messenger.h"
#include "data/data_module.h"
#include "data/field_check.h"
#include "xbase/table.h"

namespace payroll {

namespace {

using Part = data::InfoAddres::Part;

// A table and the index tag it is opened with. The entries of kTables stand in the order of
// AddressLevel, because Open uses one index for both kTables and tables_, and table() turns a
// level straight into that index.
struct LevelTable
{
    const char *name;
    const char *tag;
};

// REGIONS is sought by name; the others by the code prefix and the name (STREET by tag CODE or
// CODE1, chosen by BuildAddressCode).
constexpr std::array<LevelTable, kAddressLevels> kTables{{{"REGIONS", "NAME"},
                                                          {"DISTRICT", "CODE"},
                                                          {"CITY", "CODE"},
                                                          {"VILLAGE", "CODE"},
                                                          {"STREET", "CODE"}}};

// With exact off, a key matches any longer key that begins with it. The soft switch decides only
// what a miss does: fail, as the code look-ups need, or stop at the next key, as completion needs.
xbase::SeekOptions prefixSeek(bool soft)
{
    xbase::SeekOptions options;
    options.soft = soft;
    options.exact = false;
    options.showDeleted = false;
    return options;
}

std::string key(const QString &text)
{
    return text.toStdString();
}

// A field's text without trailing blanks; empty when the table has no such field.
QString fieldText(const xbase::Table &t, const char *field)
{
    const int i = t.fieldIndex(field);
    return i < 0 ? QString() : QString::fromStdString(t.text(i)).trimmed();
}

} // namespace

data::InfoAddres::Part PartOfLevel(AddressLevel level)
{
    // Holds only while the parts from Part::Resp onwards follow one another in the same order as
    // the levels.
    return Part(int(level) + int(Part::Resp));
}

QString AddressText(const data::InfoAddres &values)
{
    QStringList parts;
    for (const QString &p : values.parts)
        parts << p;
    return parts.join(QLatin1Char(','));
}

AddressForm::AddressForm(data::TDMform &dm, common::Messenger &messenger)
    : dm_(dm), messenger_(messenger)
{
}

AddressForm::~AddressForm()
{
    Close();
}

bool AddressForm::CheckFields(const xbase::Table *employees, const data::InfoAddres &names)
{
    if (!employees)
        return true;
    // Parts marked always must have a field name; the others are skipped when theirs is blank. The
    // order of the list decides which missing field is reported, as the check ends at the first.
    struct Check
    {
        Part part;
        bool always;
    };
    static constexpr Check order[] = {
        {Part::Index, false}, {Part::Resp, true},    {Part::Rayon, true},
        {Part::City, true},   {Part::Country, true}, {Part::Street, false},
        {Part::House, false}, {Part::Bulk, false},   {Part::Flat, false}};
    for (const Check &c : order) {
        const QString &name = names[c.part];
        if (!c.always && name.trimmed().isEmpty())
            continue;
        // A blank name gets this far only for a required part, and it fails without asking
        // CheckField; the message then shows empty quotes.
        if (name.trimmed().isEmpty() ||
            data::CheckField(employees, name.trimmed(), {}, 0, 0) != 0) {
            messenger_.ErrorBox(nullptr, QStringLiteral("В справочнике работников не нахожу "
                                                        "поле \"") +
                                             name.trimmed() + QStringLiteral("\"!!!"));
            return false;
        }
    }
    return true;
}

bool AddressForm::Open()
{
    for (int i = 0; i < kAddressLevels; ++i) {
        data::OpenRequest request;
        request.folder = QStringLiteral("KLADR\\");
        request.name = QString::fromLatin1(kTables[size_t(i)].name);
        request.tag = QString::fromLatin1(kTables[size_t(i)].tag);
        request.readOnly = true;
        // All or nothing: one failure closes the tables already opened, so a failed Open does not
        // leave some levels working and others not.
        if (!dm_.OpenApDBF(tables_[size_t(i)], request).ok()) {
            Close();
            return false;
        }
    }
    return true;
}

void AddressForm::Close()
{
    for (data::TableObject &t : tables_) {
        // Caught for each table, so that one failed close does not keep the rest open and no such
        // exception leaves the destructor, which calls this method.
        try {
            t.close();
        } catch (const std::exception &) {
            // Read only: nothing of ours can be lost by a failed close.
        }
    }
}

data::InfoAddres AddressForm::StartValues(const data::InfoAddres &values,
                                          const data::InfoAddres &names) const
{
    data::InfoAddres start = values;
    // Reads the current record of the settings table. A table that is not open, or has no current
    // record, gives an empty default, and the part simply stays blank.
    auto setting = [this](const char *field) {
        const xbase::Table *set = dm_.TableSet.get();
        if (!set || set->eof())
            return QString();
        return fieldText(*set, field);
    };
    if (start[Part::Resp].trimmed().isEmpty())
        start[Part::Resp] = setting("RESP");
    // A settlement given without a city must keep the city empty: a default city would enter the
    // prefix under which the settlement is sought, and so lead to another place.
    if (start[Part::City].trimmed().isEmpty() && start[Part::Country].trimmed().isEmpty())
        start[Part::City] = setting("GOROD");
    // A value without a field name is dropped even if one was passed in; CheckFields lets these
    // parts go unnamed.
    for (Part p : {Part::House, Part::Bulk, Part::Flat})
        if (names[p].trimmed().isEmpty())
            start[p].clear();
    return start;
}

xbase::Table *AddressForm::table(AddressLevel level) const
{
    return tables_[size_t(level)].get();
}

QString AddressForm::seekCodePart(xbase::Table &t, const QString &seekKey, int from)
{
    // When several names begin with the typed text, the first in index order gives the code.
    if (!t.seek(key(seekKey), prefixSeek(false)))
        return {};
    return fieldText(t, "CODE").mid(from, 3);
}

// Works from the top down, since each level's prefix is made of the codes found before it. Only
// the region can give an error text; an unknown district, city or settlement just leaves its code
// empty.
QString AddressForm::BuildAddressCode(const data::InfoAddres &texts)
{
    // The old codes and scopes go first, so that an early return over the region does not leave
    // the lists narrowed to the previous address.
    code_ = {};
    for (AddressLevel l :
         {AddressLevel::Rayon, AddressLevel::City, AddressLevel::Country, AddressLevel::Street})
        if (xbase::Table *t = table(l))
            t->clearScope();
    xbase::Table *regions = table(AddressLevel::Resp);
    if (!regions)
        return {};
    const QString resp = texts[Part::Resp].trimmed().toUpper();
    if (resp.isEmpty())
        return QStringLiteral("Не задан регион");
    if (!regions->seek(key(resp), prefixSeek(false)))
        return QStringLiteral("Регион задан неверно");
    code_.region = fieldText(*regions, "KOD").left(2);

    // Each level: scope the table to the prefix above it, then find the typed name under it.
    auto level = [&](AddressLevel l, const QString &prefix, int from, bool emptyIsZero) {
        xbase::Table &t = *table(l);
        // The same prefix as both bounds keeps just the keys that begin with it. The scope is set
        // even when nothing was typed, because Rows lists the level through it.
        t.setScope(key(prefix), key(prefix));
        const QString typed = texts[PartOfLevel(l)].trimmed().toUpper();
        // An empty district or city becomes "000" to hold its three places in the longer prefixes.
        // An empty settlement stays empty, which is what makes streetsBySettlement choose the
        // city's streets.
        if (typed.isEmpty())
            return emptyIsZero ? QStringLiteral("000") : QString();
        return seekCodePart(t, prefix + typed, from);
    };
    // The offsets are the lengths of the full prefixes: 2, then 2+3=5, then 5+3=8. With region
    // "50" and no district, the city prefix is "50000"; a city row whose CODE starts "50000005"
    // gives "005", and settlements are then sought under "50000005". The three calls must keep
    // this order.
    code_.district = level(AddressLevel::Rayon, code_.districtPrefix(), 2, true);
    code_.city = level(AddressLevel::City, code_.cityPrefix(), 5, true);
    code_.village = level(AddressLevel::Country, code_.villagePrefix(), 8, false);

    xbase::Table &streets = *table(AddressLevel::Street);
    // The tag is chosen before the scope, as the prefix has to suit its keys: 11 characters with a
    // settlement (2+3+3+3) for CODE1, 8 without one for CODE.
    streets.setOrder(streetsBySettlement() ? "CODE1" : "CODE");
    streets.setScope(key(code_.streetPrefix()), key(code_.streetPrefix()));
    return {};
}

std::vector<AddressColumn> AddressForm::Columns(AddressLevel level)
{
    // The field names are string literals, so the bare pointer in AddressColumn stays valid
    // however long a caller keeps the columns.
    auto c = [](const char *title, const char *field) {
        return AddressColumn{QString::fromUtf8(title), field};
    };
    switch (level) {
    case AddressLevel::Resp:
        return {c("Код", "KOD"), c("Регион", "NAME"), c("Столица", "TOWN")};
    case AddressLevel::Rayon:
        return {c("Район", "NAME"), c("Индекс", "INDEX"), c("Код", "CODE")};
    case AddressLevel::City:
        return {c("Город", "NAME"), c("Индекс", "INDEX")};
    case AddressLevel::Country:
        return {c("Населенный пункт", "NAME"), c("Индекс", "INDEX"), c("Код", "CODE")};
    case AddressLevel::Street:
        return {c("Улица", "NAME"), c("Индекс", "INDEX"), c("ГНИ", "GNINMB"), c("Код", "CODE")};
    }
    return {};
}

std::vector<AddressRow> AddressForm::Rows(AddressLevel level, uint32_t after, int count)
{
    std::vector<AddressRow> rows;
    xbase::Table *t = table(level);
    if (!t)
        return rows;
    const std::vector<AddressColumn> columns = Columns(level);
    // To page through a list, a caller passes the recno of the last row it received. The table
    // returns to that record and steps one on, so the row is not given twice. The step follows the
    // active index and scope, not the record numbers.
    if (after == 0) {
        t->goTop();
    } else {
        t->goTo(after);
        t->skip();
    }
    for (; !t->eof() && int(rows.size()) < count; t->skip()) {
        AddressRow row;
        for (const AddressColumn &c : columns)
            row.cells << fieldText(*t, c.field);
        row.name = fieldText(*t, "NAME");
        row.recno = t->recno();
        rows.push_back(std::move(row));
    }
    return rows;
}

// The prefix must equal the one BuildAddressCode scoped the level with; both come from code_. For
// a street in city "005" of region "50" with no district or settlement, the key is "50000005"
// followed by the typed text.
QString AddressForm::seekKey(AddressLevel level, const QString &text) const
{
    switch (level) {
    case AddressLevel::Resp:
        return text;
    case AddressLevel::Rayon:
        return code_.districtPrefix() + text;
    case AddressLevel::City:
        return code_.cityPrefix() + text;
    case AddressLevel::Country:
        return code_.villagePrefix() + text;
    case AddressLevel::Street:
        return code_.streetPrefix() + text;
    }
    return text;
}

AddressCompletion AddressForm::CompleteName(AddressLevel level, const QString &text,
                                            bool afterBackspace, bool setUp)
{
    AddressCompletion result{text, -1, std::nullopt};
    xbase::Table *t = table(level);
    // Completing after a Backspace would put back at once the letters the user has just erased.
    if (!t || afterBackspace)
        return result;
    const QString typed = text.toUpper();
    // A soft seek: a key without a match leaves the table on the next key in order.
    t->seek(key(seekKey(level, typed)), prefixSeek(true));
    if (t->eof())
        return result;
    const QString name = fieldText(*t, "NAME");
    const bool names = !typed.isEmpty() && name.startsWith(typed);
    // The user's own letters are kept as typed and only the rest comes from the table: "Мос"
    // against "МОСКВА" gives "МосКВА" with selectFrom 3. A name typed in full is left alone, with
    // selectFrom at -1.
    if (names && typed.size() < name.size()) {
        result.text = text + name.mid(text.size());
        result.selectFrom = int(text.size());
    }
    // Only the street the field shows gives its index: after a soft seek that found another
    // street, that one's index would be wrong.
    if (level == AddressLevel::Street && setUp && names) {
        const QString index = fieldText(*t, "INDEX");
        if (!index.isEmpty())
            result.index = index;
    }
    return result;
}

void AddressForm::HandOver(const data::InfoAddres &values)
{
    dm_.AddressHandOver = values;
}

} // namespace payroll
