#include "base_session.h"

#include "common/dates.h"
#include "data/base_files/base_lock.h"
#include "data/base_files/base_recovery.h"
#include "data/record_services.h"
#include "lang/tables/work_areas.h"
#include "xbase/error.h"
#include "xbase/table.h"

#include <QDir>

BaseSession::BaseSession() = default;

BaseSession::~BaseSession()
{
    lang::SetDefaultWorkAreas(nullptr);
    common::SetPayMonthProvider({});
    if (dm_)
        dm_->CloseAllFiles();
}

bool BaseSession::open(const QString &folder, const QString &tn, QString &error)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) {
        error = QStringLiteral("Не нахожу папку базы ") + folder;
        return false;
    }
    const QString base = dir.absolutePath();
    dm_ = std::make_unique<data::TDMform>(env_, messenger_, base);
    dm_->DataModuleCreate();
    dm_->SetBaseFolder(base);
    if (!enterBase(base, error))
        return false;
    // Paths that programs write are relative to the base folder, as in the program.
    QDir::setCurrent(base);
    if (!dm_->EnsureOwnIndexes()) {
        error = QStringLiteral("Не могу перестроить индексы базы ") + base;
        return false;
    }
    dm_->InitJournals();
    dm_->InitDbSet();
    if (!readPayMonth(error))
        return false;
    // A program run, like a formula of the calculator, sums and counts for the pay month.
    data::SetNowDate(*dm_);
    if (!dm_->OpenAll() || !lang::OpenWorkAreaTables(*dm_)) {
        error = QStringLiteral("Не могу открыть таблицы базы ") + base;
        return false;
    }
    if (!tn.isEmpty() && !positionEmployee(tn, error))
        return false;
    areas_ = std::make_unique<lang::BaseWorkAreas>(*dm_);
    lang::SetDefaultWorkAreas(areas_.get());
    return true;
}

// The base is entered as the program's start enters it, shared: a month closing, restore or
// roll-back of another workstation takes it exclusively, so a run never interleaves with one.
// While one holds it the tool is refused with the program's message; a base with an operation
// left unfinished is left to the program, whose start finishes it.
bool BaseSession::enterBase(const QString &base, QString &error)
{
    data::BaseLock &lock = dm_->baseLock();
    if (!lock.EnterShared(base, data::kEnterBaseWaitMs)) {
        error = lock.busy() ? data::BaseBusyText() : lock.error();
        return false;
    }
    if (data::HasInterruptedWork(base)) {
        error = QStringLiteral("В базе %1 осталась незавершенная операция. Запустите программу: "
                               "при запуске она будет завершена.")
                    .arg(QDir::toNativeSeparators(base));
        return false;
    }
    return true;
}

// The pay month of the settings row, which the functions of the pay month read; a base whose
// settings hold none keeps the month of today's date.
bool BaseSession::readPayMonth(QString &error)
{
    data::OpenRequest request;
    request.folder = QStringLiteral("DBF\\");
    request.name = QStringLiteral("ZSETUP");
    if (!dm_->OpenApDBF(dm_->TableSet, request).ok()) {
        error = QStringLiteral("Не могу открыть настройки базы ZSETUP");
        return false;
    }
    try {
        xbase::Table &t = *dm_->TableSet.get();
        t.goTop();
        const int field = t.fieldIndex("DT_C");
        const QString month =
            t.eof() || field < 0 ? QString() : QString::fromStdString(t.text(field)).trimmed();
        if (month.size() == 6)
            common::SetPayMonthProvider([month] { return month; });
    } catch (const xbase::Error &e) {
        error = QString::fromStdString(e.what());
        return false;
    }
    return true;
}

bool BaseSession::positionEmployee(const QString &tn, QString &error)
{
    bool ok = false;
    const int number = tn.toInt(&ok);
    if (!ok || number <= 0 || number > 999999) {
        error = QStringLiteral("Неверный табельный номер ") + tn;
        return false;
    }
    try {
        dm_->SetOrder(dm_->TableSR, QStringLiteral("SR_1"));
        xbase::SeekOptions exactly;
        exactly.soft = false;
        exactly.exact = false;
        if (!dm_->TableSR->seek(QStringLiteral("%1").arg(number, 6).toStdString(), exactly)) {
            error = QStringLiteral("Нет сотрудника с табельным номером %1").arg(number);
            return false;
        }
    } catch (const xbase::Error &e) {
        error = QString::fromStdString(e.what());
        return false;
    }
    return true;
}
