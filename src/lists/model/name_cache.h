// The names a list shows in place of codes, remembered while the list stays as it is: payment
// types and reference-book rows (through the data module's display look-up, which reads on
// cursors of its own) and employees' names (on a cursor of the list's own on SPRRAB). A list
// forgets them whenever it is refreshed, so a name changed elsewhere shows at the next
// activation.
#pragma once

#include "data/display_texts.h"
#include "data/table_object.h"

#include <QHash>
#include <QString>

#include <map>
#include <optional>
#include <utility>

namespace data {
class TDMform;
}

namespace lists {

// A DisplayLookup that remembers what another one answered.
class CachedDisplayLookup : public data::DisplayLookup
{
public:
    explicit CachedDisplayLookup(const data::DisplayLookup &source) : source_(source) {}

    std::optional<data::VopEntry> vop(int code) const override;
    std::optional<QString> bookName(const QString &book, qint64 code) const override;
    std::optional<QString> bookNameByCode(const QString &book, const QString &code) const override;
    bool hasBooks() const override { return source_.hasBooks(); }

    void clear();

private:
    const data::DisplayLookup &source_;
    mutable std::map<int, std::optional<data::VopEntry>> vops_;
    mutable std::map<std::pair<QString, qint64>, std::optional<QString>> byNumber_;
    mutable std::map<std::pair<QString, QString>, std::optional<QString>> byText_;
};

// "FAM IMIA OTCH" of employees by personnel number (pFio mode 0), read on SPRRAB by SR_1.
class EmployeeNames
{
public:
    explicit EmployeeNames(data::TDMform &dm) : dm_(dm) {}
    ~EmployeeNames();
    EmployeeNames(const EmployeeNames &) = delete;
    EmployeeNames &operator=(const EmployeeNames &) = delete;

    // Opens SPRRAB when the list opens (a failure is shown then, never while painting).
    bool open();
    // Empty for 0, for a number no employee has, and when SPRRAB is not open.
    QString name(qint64 tn);
    void clear() { names_.clear(); }

private:
    data::TDMform &dm_;
    data::TableObject table_{QStringLiteral("ListEmployees")};
    QHash<qint64, QString> names_;
};

} // namespace lists
