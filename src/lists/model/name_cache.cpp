#include "lists/model/name_cache.h"

#include "data/data_module.h"

#include "common/text_routines.h"

namespace lists {

std::optional<data::VopEntry> CachedDisplayLookup::vop(int code) const
{
    auto it = vops_.find(code);
    if (it == vops_.end())
        it = vops_.emplace(code, source_.vop(code)).first;
    return it->second;
}

std::optional<QString> CachedDisplayLookup::bookName(const QString &book, qint64 code) const
{
    auto key = std::make_pair(book, code);
    auto it = byNumber_.find(key);
    if (it == byNumber_.end())
        it = byNumber_.emplace(key, source_.bookName(book, code)).first;
    return it->second;
}

std::optional<QString> CachedDisplayLookup::bookNameByCode(const QString &book,
                                                           const QString &code) const
{
    auto key = std::make_pair(book, code);
    auto it = byText_.find(key);
    if (it == byText_.end())
        it = byText_.emplace(key, source_.bookNameByCode(book, code)).first;
    return it->second;
}

void CachedDisplayLookup::clear()
{
    vops_.clear();
    byNumber_.clear();
    byText_.clear();
}

EmployeeNames::~EmployeeNames()
{
    dm_.CloseTable(table_);
}

bool EmployeeNames::open()
{
    if (table_.isOpen())
        return true;
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QStringLiteral("SPRRAB");
    r.tag = QStringLiteral("SR_1");
    r.readOnly = true;
    const data::OpenResult opened = dm_.OpenApDBF(table_, r);
    if (opened.ok() && !opened.tagFound)
        dm_.CloseTable(table_); // in record order every name would be "missing"
    return table_.isOpen();
}

QString EmployeeNames::name(qint64 tn)
{
    if (tn == 0 || !table_.isOpen())
        return {};
    auto it = names_.constFind(tn);
    if (it != names_.constEnd())
        return *it;
    QString name;
    try {
        xbase::Table &t = *table_.get();
        xbase::SeekOptions exact;
        exact.soft = false;
        exact.exact = false;
        if (t.seek(common::PadLeft(QString::number(tn), 6).toStdString(), exact)) {
            const auto part = [&](const char *field) {
                const int i = t.fieldIndex(field);
                return i < 0 ? QString() : QString::fromStdString(t.text(i)).trimmed();
            };
            name = part("FAM") + QLatin1Char(' ') + part("IMIA") + QLatin1Char(' ') + part("OTCH");
        }
    } catch (const std::exception &) {
        // painting shows no message: the cell stays empty
    }
    names_.insert(tn, name);
    return name;
}

} // namespace lists
