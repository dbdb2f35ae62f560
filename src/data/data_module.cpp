// The module's life, the bulk open and close operations and the journal objects.
#include "data/data_module.h"
#include "data/table_fields.h"

#include "data/base_files/base_lock.h"

#include "common/dates.h"
#include "xbase/error.h"

namespace data {

TDMform *DMform = nullptr;

TDMform::TDMform(xbase::Environment &env, common::Messenger &messenger, QString programFolder)
    : env_(env), messenger_(messenger), programFolder_(std::move(programFolder)),
      baseLock_(std::make_unique<BaseLock>())
{
    env_.setAliasResolver(this);
    // A month's calculation walks every employee's archive once: the index pages it read stay
    // of little use, and a base's big indexes would otherwise keep hundreds of megabytes.
    if (env_.settings().indexCacheBytes == 0)
        env_.settings().indexCacheBytes = kIndexCacheBytes;
    if (!DMform)
        DMform = this;
    DataModuleCreate();
    InitDbSet();
}

TDMform::~TDMform()
{
    for (TableObject *t : allObjects())
        CloseTable(*t);
    if (env_.aliasResolver() == this)
        env_.setAliasResolver(nullptr);
    if (DMform == this)
        DMform = nullptr;
}

QString TDMform::GetCurrentFolder() const
{
    return baseFolder_.isEmpty() ? programFolder_ : baseFolder_;
}

void TDMform::DataModuleCreate()
{
    VersionText = QStringLiteral("14.0.0.4");
    AskBaseAtStart = false;
    TnLength = 6;
    SaldoAccrualVop = 299;
    SaldoDeductionVop = 325;
    GroupCaptions = {QStringLiteral("Предприятие"), QStringLiteral("Подразделение"),
                     QStringLiteral("Табельный номер")};
    DefaultCalendar = 1;
}

std::vector<TableObject *> TDMform::allObjects()
{
    std::vector<TableObject *> all = {
        &TableSet,    &TableSR,     &TableSRC,     &TablePSR,    &TableVOP,      &TableZar,
        &TableZarRas, &TableZarArc, &TableARC,     &TableKadrs,  &TableManTable, &TableVed,
        &TableParm,   &TableDiary,  &TableHoliday, &TableOne,    &TableSpr,      &TableOt,
        &TableSelect, &TableInfo,   &TablePS,      &TableIdComp, &TableJOP,      &TableSys,
        &TableUSE,    &TableForm,   &TableReg,     &TableRay,    &TableCity,     &TableVillage,
        &TableStreet, &TableJur,    &TableWork,    &TableWork1,  &TableWK,       &TableW1,
        &TableW2,     &TableW3,     &TableW4,      &TableW5,     &scratch_,
    };
    for (const auto &j : JournalTables)
        if (j)
            all.push_back(j.get());
    return all;
}

bool TDMform::OpenAll()
{
    struct Main
    {
        const char *name;
        TableObject *table;
        const char *tag;
    };
    const Main mains[] = {
        {"SPRRAB", &TableSR, "SR_1"},     {"SPRVOP", &TableVOP, "SVOP_1"},
        {"ZARVX", &TableZar, "ZAR_1"},    {"ZARARC", &TableZarArc, "NK_1"},
        {"ARCHIV", &TableARC, "ARC_1"},   {"STRUC", &TableSRC, "SRC_1"},
        {"ZSETUP", &TableSet, ""},        {"SPRONE", &TableOne, "ONE_1"},
        {"SELECT", &TableSelect, "Sel1"}, {"MASSOT", &TableOt, "Ot1"},
        {"PARM", &TableParm, "Parm1"},    {"KADRS", &TableKadrs, "KD1"},
        {"PS", &TablePS, "PS1"},
    };
    for (const Main &m : mains) {
        OpenRequest request;
        request.folder = QStringLiteral("DBF\\");
        request.name = QString::fromLatin1(m.name);
        request.tag = QString::fromLatin1(m.tag);
        // The remaining tables are not opened after a failure: what follows would run on
        // closed tables.
        if (!detail::openInOrder(*this, *m.table, request))
            return false;
    }
    xbase::SeekOptions partial;
    partial.exact = false;
    try {
        TableParm->seek(common::CurrentPayMonth().toStdString(), partial);
    } catch (const xbase::Error &e) {
        messenger_.ErrorBox(nullptr, QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

void TDMform::CloseAll()
{
    InitFiles();
    for (const InfoFiles &f : infoFiles_)
        if (f.Table)
            CloseTable(*f.Table);
    // Journals too when SYSFILE could not be read: a file about to be replaced stays open
    // nowhere.
    for (const auto &j : JournalTables)
        if (j)
            CloseTable(*j);
    CloseTable(TableZarRas);
    CloseTable(TableW1);
}

void TDMform::CloseAllFiles()
{
    for (TableObject *t : allObjects())
        if (t->isOpen())
            CloseTable(*t);
}

bool TDMform::readJournalRows(std::vector<std::pair<int, QString>> &rows)
{
    OpenRequest request;
    request.folder = QStringLiteral("DBF\\");
    request.name = QStringLiteral("SYSFILE");
    CloseTable(scratch_);
    if (!OpenApDBF(scratch_, request).ok())
        return false;
    bool ok = true;
    try {
        xbase::Table &t = *scratch_.get();
        const int type = t.fieldIndex("TYPE"), num = t.fieldIndex("NUM"),
                  name = t.fieldIndex("NAME");
        if (type < 0 || num < 0)
            throw xbase::Error(xbase::ErrorCode::UnknownField,
                               "В таблице SYSFILE нет полей TYPE и NUM");
        for (t.goTop(); !t.eof(); t.skip()) {
            if (QString::fromStdString(t.text(type)).trimmed() != QLatin1String("JUR"))
                continue;
            rows.emplace_back(int(t.number(num)),
                              name >= 0 ? QString::fromStdString(t.text(name)).trimmed()
                                        : QString());
        }
    } catch (const xbase::Error &e) {
        messenger_.ErrorBox(nullptr, QString::fromStdString(e.what()));
        ok = false;
    }
    CloseTable(scratch_);
    return ok;
}

bool TDMform::InitJournals()
{
    std::vector<std::pair<int, QString>> rows;
    if (!readJournalRows(rows))
        return false;
    for (auto &j : JournalTables)
        if (j)
            CloseTable(*j);
    JournalTables.clear();
    int highest = 0;
    for (const auto &[num, name] : rows)
        highest = std::max(highest, num);
    JournalTables.resize(size_t(highest));
    for (const auto &[num, name] : rows)
        if (num > 0 && !JournalTables[size_t(num - 1)])
            JournalTables[size_t(num - 1)] =
                std::make_unique<TableObject>(QStringLiteral("TableJur%1").arg(num));
    return true;
}

TableObject *TDMform::JournalTable(int n) const
{
    if (n <= 0 || size_t(n) > JournalTables.size())
        return nullptr;
    return JournalTables[size_t(n - 1)].get();
}

} // namespace data
