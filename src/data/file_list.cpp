// The base's file list and the exclusive-use count over it.
#include "data/data_module.h"

#include <QDir>

namespace data {

bool TDMform::InitFiles()
{
    struct Fixed
    {
        const char *name;
        const char *tag;
        const char *description;
        TableObject *table;
    };
    const Fixed fixed[] = {
        {"SPRRAB", "SR_1", "Справочник работников", &TableSR},
        {"SPRFL", "SR_1", "Справочник физических лиц", &TablePSR},
        {"SPRVOP", "SVOP_1", "Справочник видов оплат", &TableVOP},
        {"ZARVX", "ZAR_1", "Текущие начисления-удержания", &TableZar},
        {"ZARARC", "NK_1", "Архив начислений-удержаний", &TableZarArc},
        {"ARCHIV", "ARC_1", "Архив данных сотрудника", &TableARC},
        {"VED", "ved1", "Список ведомостей", &TableVed},
        {"ZARVED", "ved1", "Ведомости на следующий месяц", &TableVed},
        {"PARM", "Parm1", "Параметры организации", &TableParm},
        {"KALEN", "Kl_1", "Рабочие календари", &TableDiary},
        {"MASSOT", "Ot1", "Отчеты и алгоритмы", &TableOt},
        {"SELECT", "Sel1", "Список фильтров", &TableSelect},
        {"STRUC", "SRC_1", "Описание структур", &TableSRC},
        {"IDCOMP", "COMP2", "Файл компьютеры в сети", &TableIdComp},
        {"SPRONE", "ONE_1", "Единый справочник перечислений", &TableOne},
        {"INFO", "Inf1", "Произвольная информация по сотруднику", &TableInfo},
        {"PS", "ps1", "Параметры отчетов и алгоритмов", &TablePS},
        {"MANTABLE", "mt1", "Штатное расписание", &TableManTable},
        {"KADRS", "kd1", "Кадровые приказы", &TableKadrs},
        {"SYSFILE", "sys1", "Информационная структура", &TableSys},
        {"USERS", "", "Файл пользователей", &TableUSE},
        {"ZSETUP", "", "Установки", &TableSet},
        {"FORMS", "", "Описание форм", &TableForm},
    };
    infoFiles_.clear();
    for (const Fixed &f : fixed)
        infoFiles_.push_back({QString::fromLatin1(f.name), QString::fromLatin1(f.tag),
                              QString::fromUtf8(f.description), f.table});
    if (!baseFolder_.isEmpty())
        QDir::setCurrent(baseFolder_);

    std::vector<std::pair<int, QString>> journals;
    if (!readJournalRows(journals))
        return false;
    for (const auto &[num, description] : journals) {
        if (num <= 0)
            continue;
        const QString name = QStringLiteral("JUR%1").arg(num);
        if (!locate(QStringLiteral("DBF\\"), name).exists)
            continue;
        // A journal added since the objects were made gets its object now, so that no row of
        // the list is without a table.
        if (size_t(num) > JournalTables.size())
            JournalTables.resize(size_t(num));
        auto &slot = JournalTables[size_t(num - 1)];
        if (!slot)
            slot = std::make_unique<TableObject>(QStringLiteral("TableJur%1").arg(num));
        infoFiles_.push_back({name, QStringLiteral("JUR1"), description, slot.get()});
    }
    return true;
}

int TDMform::CountExErr()
{
    if (!InitFiles())
        return -1;
    int busy = 0;
    // A file the base lacks cannot be taken either: an operation that replaces the base's files
    // must not start on a base that is not whole.
    for (const InfoFiles &f : infoFiles_)
        if (!YesExclusive(f.Name, TableWork, QStringLiteral("dbf\\")))
            ++busy;
    return busy;
}

} // namespace data
