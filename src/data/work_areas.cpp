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
    const QString wanted = name.trimmed();
    TableObject *result = nullptr;
    for (const TDbInfo &area : dbSet_)
        if (wanted.compare(area.FileName, Qt::CaseInsensitive) == 0 ||
            wanted.compare(area.Alias, Qt::CaseInsensitive) == 0)
            return area.Table;
    if (wanted.left(3).compare(QLatin1String("JUR"), Qt::CaseInsensitive) == 0) {
        const qint64 n = common::TextToInt(wanted.mid(3, 5));
        if (n > 0 && n <= 99999)
            result = JournalTable(int(n));
    }
    for (int j = 0; j < openedTables_.size(); ++j)
        if (openedTables_[j].compare(wanted, Qt::CaseInsensitive) == 0 && RetTableW(j + 1))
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
    const TableObject *t = DefTable(QString::fromUtf8(alias.data(), qsizetype(alias.size())));
    return t ? t->get() : nullptr;
}

} // namespace data
