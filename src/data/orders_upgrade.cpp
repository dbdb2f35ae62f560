// Bringing KADRS and its dictionary to the order fields.
#include "data/orders_upgrade.h"

#include "xbase/error.h"
#include "xbase/table.h"

#include <map>
#include <set>

namespace data {

namespace {

// The order fields as the base comes with them (base/DBF/KADRS.fields): what a field the
// upgrade adds is made of, and the dictionary row it gets.
struct OrderField
{
    const char *name;
    const char *type;
    quint16 len, dec;
    const char *caption;
    const char *shortName;
    int titleLen;
    const char *book;
};

const OrderField kOrderFields[] = {
    {"NC1", "N", 3, 0, "Подразделение (при переводе - прежнее)", "Подразд", 5, "NC"},
    {"DOLJ1", "N", 5, 0, "Должность (при переводе - прежняя)", "Должность", 5, "DOLJ"},
    {"NC2", "N", 3, 0, "Новое подразделение (перевод)", "НовПодразд", 5, "NC"},
    {"DOLJ2", "N", 5, 0, "Новая должность (перевод)", "НовДолжн", 5, "DOLJ"},
    {"KOLS", "N", 6, 2, "Количество ставок", "Ставок", 5, ""},
    {"DAT1", "D", 8, 0, "Первый день (отпуска, командировки)", "С", 10, ""},
    {"DAT2", "D", 8, 0, "Последний день (отпуска, командировки)", "По", 10, ""},
    {"DAYOTP", "N", 3, 0, "Дней отпуска", "ДнейОтп", 4, ""},
    {"MSG", "C", 100, 0, "Комментарий", "Коммент", 20, ""},
};

const OrderField *orderField(const QString &name)
{
    for (const OrderField &f : kOrderFields)
        if (name == QLatin1String(f.name))
            return &f;
    return nullptr;
}

// An earlier field, the order field it becomes and the caption the base came with for it.
// A field whose meaning changes gets the new field's caption whatever it was called; one that
// only changes its name keeps a caption the users wrote.
struct Rename
{
    const char *from, *to, *oldCaption;
    bool sameMeaning;
};

// The place of an order: renamed together, since NC1 and DOLJ1 change meaning on the way.
const Rename kPlace[] = {{"NC", "NC1", "Подразделение", false},
                         {"DOLJ", "DOLJ1", "Должность", false},
                         {"NC1", "NC2", "Прежнее подразделение", false},
                         {"DOLJ1", "DOLJ2", "Прежняя должность", false}};
const Rename kLeave[] = {{"DATN", "DAT1", "Дата начала", true},
                         {"DATK", "DAT2", "Дата окончания", true},
                         {"DNI", "DAYOTP", "Количество дней", true}};

// The fields of one table or dictionary, by name.
class Names
{
public:
    explicit Names(std::set<QString> names) : names_(std::move(names)) {}
    bool has(const char *name) const { return names_.count(QLatin1String(name)) > 0; }

private:
    std::set<QString> names_;
};

Names tableNames(const xbase::Table &t)
{
    std::set<QString> names;
    for (const xbase::FieldInfo &f : t.fields())
        names.insert(QString::fromStdString(f.name));
    return Names(std::move(names));
}

using Renames = std::map<QString, const Rename *>; // old name -> its rename

// The renames whose old field `from` has and whose condition holds.
template <typename Applies> Renames renamesOf(const Names &from, Applies applies)
{
    Renames renames;
    if (applies("NC", "NC2"))
        for (const Rename &r : kPlace)
            if (from.has(r.from))
                renames[QLatin1String(r.from)] = &r;
    for (const Rename &r : kLeave)
        if (from.has(r.from) && applies(r.from, r.to))
            renames[QLatin1String(r.from)] = &r;
    return renames;
}

// A table not yet upgraded: it has the old field and not the new one (the place fields all
// together: NC and not yet NC2).
Renames tableRenames(const Names &table)
{
    return renamesOf(
        table, [&](const char *from, const char *to) { return table.has(from) && !table.has(to); });
}

// A dictionary that still names what the upgraded table has renamed.
Renames dictionaryRenames(const Names &dictionary, const Names &table)
{
    return renamesOf(dictionary, [&](const char *from, const char *to) {
        return dictionary.has(from) && !table.has(from) && table.has(to);
    });
}

StrucDbf strucOf(const xbase::FieldInfo &f, const QString &name)
{
    return {name, QString(QLatin1Char(f.type)), quint16(f.length), quint16(f.decimals),
            QStringLiteral("*")};
}

// A transfer's place comes from the other field of its pair: the new place (old NC, DOLJ)
// into NC2, DOLJ2 and the previous one (old NC1, DOLJ1) into NC1, DOLJ1.
std::vector<QString> transferSources(const RebuildPlan &plan)
{
    std::vector<QString> sources = plan.sources[0];
    auto at = [&](const char *name) -> int {
        for (size_t i = 0; i < plan.fields.size(); ++i)
            if (plan.fields[i].Name == QLatin1String(name))
                return int(i);
        return -1;
    };
    for (const auto &[first, second] : {std::pair{"NC1", "NC2"}, std::pair{"DOLJ1", "DOLJ2"}}) {
        const int a = at(first), b = at(second);
        if (a >= 0 && b >= 0)
            std::swap(sources[size_t(a)], sources[size_t(b)]);
    }
    return sources;
}

// The two fields of a pair hold each other's values for transfers: both get the wider width.
void widenPairs(RebuildPlan &plan)
{
    for (const auto &[first, second] : {std::pair{"NC1", "NC2"}, std::pair{"DOLJ1", "DOLJ2"}}) {
        StrucDbf *a = nullptr, *b = nullptr;
        for (StrucDbf &f : plan.fields) {
            if (f.Name == QLatin1String(first))
                a = &f;
            if (f.Name == QLatin1String(second))
                b = &f;
        }
        if (a && b && a->Type == b->Type && a->Dec == b->Dec)
            a->Len = b->Len = std::max(a->Len, b->Len);
    }
}

bool isTransfer(const xbase::Table &old)
{
    const int id = old.fieldIndex("ID");
    return id >= 0 &&
           QString::fromStdString(old.text(id)).trimmed().toUpper() == QStringLiteral("ПЕРЕВОД");
}

} // namespace

std::optional<RebuildPlan> OrdersRebuildPlan(const xbase::Table &kadrs)
{
    const Renames renames = tableRenames(tableNames(kadrs));
    RebuildPlan plan;
    plan.sources.emplace_back();
    std::set<QString> present;
    for (const xbase::FieldInfo &f : kadrs.fields()) {
        const QString old = QString::fromStdString(f.name);
        const auto it = renames.find(old);
        const QString name = it == renames.end() ? old : QLatin1String(it->second->to);
        plan.fields.push_back(strucOf(f, name));
        plan.sources[0].push_back(old);
        present.insert(name);
    }
    bool added = false;
    for (const OrderField &f : kOrderFields)
        if (!present.count(QLatin1String(f.name))) {
            plan.fields.push_back(
                {QLatin1String(f.name), QLatin1String(f.type), f.len, f.dec, QStringLiteral("*")});
            plan.sources[0].emplace_back();
            added = true;
        }
    if (renames.empty() && !added)
        return std::nullopt;
    widenPairs(plan);
    if (renames.count(QStringLiteral("NC"))) {
        plan.sources.push_back(transferSources(plan));
        plan.rowSources = [](const xbase::Table &old) -> size_t { return isTransfer(old) ? 1 : 0; };
    }
    return plan;
}

UpgradeStatus UpgradeOrders(TDMform &dm, TableObject &table, const OpenRequest &reopen)
{
    return UpgradeTable(dm, table, reopen, OrdersRebuildPlan);
}

namespace {

struct DictionaryRow
{
    uint32_t recno;
    QString name;
    int number;
};

QString fieldText(const xbase::Table &t, const char *name)
{
    const int i = t.fieldIndex(name);
    return i < 0 ? QString() : QString::fromStdString(t.text(i)).trimmed();
}

void setField(xbase::Table &t, const char *name, const QString &value)
{
    const int i = t.fieldIndex(name);
    if (i >= 0)
        t.setText(i, value.toStdString());
}

std::vector<DictionaryRow> ordersRows(xbase::Table &struc)
{
    std::vector<DictionaryRow> rows;
    const uint32_t count = struc.recCount();
    for (uint32_t r = 1; r <= count; ++r) {
        struc.goTo(r);
        if (!struc.isDeleted() && fieldText(struc, "FILE_COD") == QLatin1String("KADRS"))
            rows.push_back({r, fieldText(struc, "FIELD_NAME").toUpper(),
                            fieldText(struc, "FIELD_NUMB").toInt()});
    }
    return rows;
}

void describe(xbase::Table &struc, const OrderField &f)
{
    setField(struc, "FIELD_MSG", QString::fromUtf8(f.caption));
    setField(struc, "SHORT_MSG", QString::fromUtf8(f.shortName));
    setField(struc, "TITLE_LEN", QString::number(f.titleLen));
    setField(struc, "SPRAV", QLatin1String(f.book));
}

void renameRow(xbase::Table &struc, const DictionaryRow &row, const Rename &rename)
{
    struc.goTo(row.recno);
    struc.edit();
    setField(struc, "FIELD_NAME", QLatin1String(rename.to));
    if (!rename.sameMeaning ||
        fieldText(struc, "FIELD_MSG") == QString::fromUtf8(rename.oldCaption))
        if (const OrderField *f = orderField(QLatin1String(rename.to)))
            describe(struc, *f);
    struc.post();
}

void addRow(xbase::Table &struc, const xbase::FieldInfo &field, const OrderField &f, int number)
{
    struc.append();
    setField(struc, "FILE_COD", QStringLiteral("KADRS"));
    setField(struc, "FIELD_NUMB", QString::number(number));
    setField(struc, "FIELD_NAME", QLatin1String(f.name));
    setField(struc, "FIELD_TYPE", QString(QLatin1Char(field.type)));
    setField(struc, "FIELD_LEN", QString::number(field.length));
    setField(struc, "FIELD_DEC", QString::number(field.decimals));
    describe(struc, f);
    struc.post();
}

} // namespace

bool AlignOrdersDictionary(TDMform &dm, const xbase::Table &kadrs, xbase::Table &struc)
{
    try {
        const std::vector<DictionaryRow> rows = ordersRows(struc);
        if (rows.empty())
            return true;
        std::set<QString> described;
        int last = 0;
        for (const DictionaryRow &r : rows) {
            described.insert(r.name);
            last = std::max(last, r.number);
        }
        const Renames renames = dictionaryRenames(Names(described), tableNames(kadrs));
        for (const DictionaryRow &r : rows)
            if (const auto it = renames.find(r.name); it != renames.end()) {
                renameRow(struc, r, *it->second);
                described.erase(r.name);
            }
        for (const auto &[from, rename] : renames)
            described.insert(QLatin1String(rename->to));
        for (const xbase::FieldInfo &field : kadrs.fields()) {
            const QString name = QString::fromStdString(field.name);
            if (const OrderField *f = orderField(name); f && !described.count(name))
                addRow(struc, field, *f, ++last);
        }
        struc.goTop();
    } catch (const xbase::Error &e) {
        dm.messenger().ErrorBox(nullptr,
                                QStringLiteral("Не могу обновить описание полей кадровых приказов "
                                               "в STRUC:\n") +
                                    QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

} // namespace data
