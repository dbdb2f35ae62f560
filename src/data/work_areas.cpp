// The work areas of the algorithm language and its five work tables.
#include "data/data_module.h"

#include "common/numbers.h"

namespace data {

void TDMform::InitDbSet()
{
    dbSet_ = {{
        {"SPRRAB", "SR", &TableSR},
        {"ZSETUP", "SET", &TableSet},
        {"ZARVX", "ZAR", &TableZar},
        {"PARM", "PRM", &TableParm},
        {"ZARARC", "NAK", &TableZarArc},
        {"ARCHIV", "ARC", &TableARC},
        {"KADRS", "KDR", &TableKadrs},
        {"SPRFL", "PSR", &TablePSR},
        {"WORK", "WORK", &TableW1},
        // Programs reach the staff schedule as ST or STATE, not by its file name.
        {"STATE", "ST", &TableManTable},
        {"SPRVOP", "VOP", &TableVOP},
    }};
}

TableObject *TDMform::DefTable(const QString &name, QString *error) const
{
    // Names compare exactly: the language hands over its aliases upper-cased, and "zar" is no
    // work area.
    TableObject *result = nullptr;
    for (const TDbInfo &area : dbSet_)
        if (name == area.FileName || name == area.Alias)
            return area.Table;
    if (name.startsWith(QLatin1String("JUR"))) {
        const qint64 n = common::TextToInt(name.mid(3, 5));
        if (n > 0 && n <= 99999)
            result = JournalTable(int(n));
    }
    for (int j = 0; j < openedTables_.size(); ++j)
        if (openedTables_[j] == name && RetTableW(j + 1))
            result = RetTableW(j + 1);
    if (!result && error)
        *error = QStringLiteral("Неизвестная таблица или псевдоним ") + name;
    return result;
}

TableObject *TDMform::RetTableW(int n) const
{
    auto *self = const_cast<TDMform *>(this);
    switch (n) {
    case 1:
        return &self->TableW1;
    case 2:
        return &self->TableW2;
    case 3:
        return &self->TableW3;
    case 4:
        return &self->TableW4;
    case 5:
        return &self->TableW5;
    default:
        return nullptr;
    }
}

int TDMform::AddOpenedTable(const QString &alias)
{
    if (openedTables_.size() >= 5) {
        messenger_.ErrorBox(nullptr, QStringLiteral("Нельзя открыть таблицу ") + alias +
                                         QStringLiteral(": уже открыто пять рабочих таблиц"));
        return 0;
    }
    openedTables_.push_back(alias.trimmed());
    return int(openedTables_.size());
}

void TDMform::ClearOpenedTables()
{
    for (int j = 1; j <= int(openedTables_.size()); ++j)
        CloseTable(*RetTableW(j));
    openedTables_.clear();
}

const xbase::RecordSource *TDMform::resolve(std::string_view alias) const
{
    // xBase conditions stored in the base (filters, colour rules, sum conditions) have always
    // named their aliases in any case: "sr->tn" is the employee table there.
    const TableObject *t =
        DefTable(QString::fromUtf8(alias.data(), qsizetype(alias.size())).trimmed().toUpper());
    return t ? t->get() : nullptr;
}

} // namespace data
